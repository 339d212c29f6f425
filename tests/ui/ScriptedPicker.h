#pragma once
// A stand-in for the window's file dialogs and questions: each answer is scripted by the test
// beforehand, and what was asked is recorded.
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

#include "app/ui/SongFilePicker.h"

namespace uitest {

struct Answers {
  std::deque<QString> names;  // an empty one: the user cancels
  bool discard = false;
  int discardAsked = 0;
  QStringList failures;
  bool songFilter = true;  // the filter chosen with a save name
  SaveChangesAnswer atClose = SaveChangesAnswer::Cancel;
  QStringList closeAsked;  // the file named by each close question
};

class ScriptedPicker : public SongFilePicker {
 public:
  explicit ScriptedPicker(Answers& answers) : m_answers(answers) {}
  std::optional<QString> OpenName(QWidget*) override { return Next(); }
  std::optional<PickedSaveName> SaveName(QWidget*) override {
    const std::optional<QString> name = Next();
    if (!name) return std::nullopt;
    return PickedSaveName{*name, m_answers.songFilter};
  }
  std::optional<ExportChoice> ExportOptions(QWidget*, const ExportChoice&) override {
    return ExportChoice{};
  }
  std::optional<ExportTarget> ExportName(QWidget*) override {
    const std::optional<QString> name = Next();
    if (!name) return std::nullopt;
    return ExportTarget{*name, 0};
  }
  bool DiscardChanges(QWidget*) override {
    ++m_answers.discardAsked;
    return m_answers.discard;
  }
  SaveChangesAnswer AskSaveChanges(QWidget*, const QString& fileName) override {
    m_answers.closeAsked << fileName;
    return m_answers.atClose;
  }
  void Failed(QWidget*, const QString& message) override { m_answers.failures << message; }

 private:
  std::optional<QString> Next() {
    if (m_answers.names.empty()) return std::nullopt;
    const QString name = m_answers.names.front();
    m_answers.names.pop_front();
    if (name.isEmpty()) return std::nullopt;
    return name;
  }
  Answers& m_answers;
};

}  // namespace uitest
