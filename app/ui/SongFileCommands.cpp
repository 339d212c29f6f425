#include "app/ui/SongFileCommands.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/ui/ConvertOnOpenBox.h"
#include "app/ui/TextExchange.h"
#include "res/StringTable.h"

namespace {

std::string SystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString QtName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

SongFileCommands::SongFileCommands(QWidget& window, QPlainTextEdit& editor)
    : m_window(window), m_editor(editor), m_picker(std::make_unique<DialogSongFilePicker>()) {}

SongFileCommands::~SongFileCommands() = default;

ByteString SongFileCommands::EditorText() const {
  return BytesFromControlText(m_editor.toPlainText());
}

void SongFileCommands::ReplaceEditorText(const ByteString& text) {
  // As one edit, so the editor's undo brings the text before it back.
  QTextCursor cursor(m_editor.document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(ControlTextFromBytes(text));
  cursor.endEditBlock();
}

std::optional<std::string> SongFileCommands::AskOpenName() {
  const std::optional<QString> name = m_picker->OpenName(&m_window);
  if (!name) return std::nullopt;
  return SystemName(*name);
}

std::optional<ChosenSaveName> SongFileCommands::AskSaveName() {
  const std::optional<PickedSaveName> picked = m_picker->SaveName(&m_window);
  if (!picked) return std::nullopt;
  return ChosenSaveName{SystemName(picked->path), picked->songFilter};
}

bool SongFileCommands::AskDiscardChanges(bool forNew) {
  return forNew ? m_picker->DiscardChangesForNew(&m_window) : m_picker->DiscardChanges(&m_window);
}

SaveChangesAnswer SongFileCommands::AskSaveChanges(const std::string& fileName) {
  return m_picker->AskSaveChanges(&m_window, QtName(fileName));
}

OpenAnswer SongFileCommands::AskConvert(Dialect dialect) {
  return AskConvertOnOpen(&m_window, dialect);
}

void SongFileCommands::Failed(FileFailure what, const std::string& path) {
  const std::string_view text =
      what == FileFailure::open ? res::kOpenFailedText : res::kSaveFailedText;
  m_picker->Failed(&m_window,
                   ControlTextFromBytes(text).arg(QDir::toNativeSeparators(QtName(path))));
}

void SongFileCommands::Started() { m_commands.Started(); }
void SongFileCommands::Open() { m_commands.Open(); }
bool SongFileCommands::OpenFile(const QString& path) {
  return m_commands.OpenFile(SystemName(path));
}
bool SongFileCommands::Save() { return m_commands.Save(); }
bool SongFileCommands::SaveAs() { return m_commands.SaveAs(); }
bool SongFileCommands::MayStartNew() { return m_commands.MayStartNew(); }
void SongFileCommands::Emptied() { m_commands.Emptied(); }
bool SongFileCommands::AskAtClose() { return m_commands.AskAtClose(); }

QString SongFileCommands::CaptionPrefix() const { return QtName(m_commands.CaptionPrefix()); }

QString SongFileCommands::SourceOfReport() const { return QtName(m_commands.SourceOfReport()); }

void SongFileCommands::FillRecentMenu(QMenu& menu) {
  menu.clear();
  const RecentFiles& recent = m_commands.Recent();
  if (recent.Paths().empty()) {
    menu.addAction(ControlTextFromBytes(res::kNoRecentFiles))->setEnabled(false);
    return;
  }
  for (const std::string& path : recent.Paths()) {
    const QString name = QtName(path);
    QAction* action = menu.addAction(QDir::toNativeSeparators(name));
    connect(action, &QAction::triggered, this, [this, name] { OpenFile(name); });
  }
}
