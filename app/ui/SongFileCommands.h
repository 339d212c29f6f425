#pragma once
// The window's file commands on the song as a document: the core's DocumentCommands, with the
// editor and the questions of this window; and the recent files' menu.
#include <QObject>
#include <QString>

#include <memory>

#include "app/core/ByteString.h"
#include "app/core/DocumentCommands.h"
#include "app/core/SongDocument.h"
#include "app/core/UserConfig.h"
#include "app/ui/SongFilePicker.h"
#include "convert/ConversionNote.h"

class QMenu;
class QPlainTextEdit;
class QWidget;

class SongFileCommands : public QObject, private DocumentWindow {
  Q_OBJECT

 public:
  SongFileCommands(QWidget& window, QPlainTextEdit& editor);
  ~SongFileCommands() override;

  void SetPicker(std::unique_ptr<SongFilePicker> picker) { m_picker = std::move(picker); }
  SongFilePicker& Picker() { return *m_picker; }

  // Start-up has put its text into the editor: that text is the unchanged state.
  void Started();
  void Open();
  // The named file into the editor, as one undoable edit (asking first when the editor's
  // changes would be lost); false when it was not opened.
  bool OpenFile(const QString& path);
  // To the open file; Save As when none is open. False when nothing was saved.
  bool Save();
  bool SaveAs();
  // Whether the editor's changes may be dropped for a new, empty song (asks when they would
  // be lost); the caller then empties the editor and calls Emptied.
  bool MayStartNew();
  void Emptied();
  // Closing: true when it may go on (nothing to ask, saved, or not to be saved).
  bool AskAtClose();

  // Before the window's own caption: the open file's name and the changed mark.
  QString CaptionPrefix() const;
  const SongDocument& Document() const { return m_commands.Document(); }
  const RecentFiles& Recent() const { return m_commands.Recent(); }
  // What the last conversion on opening could not carry over, at its places in SourceOfReport;
  // empty when the file opened was ours.
  const ConversionReport& Report() const { return m_commands.Report(); }
  QString SourceOfReport() const;
  // The recent files' submenu, one entry a file, most recent first.
  void FillRecentMenu(QMenu& menu);

 signals:
  // The open file or the unchanged text changed: the caption may have to.
  void documentChanged();
  // A file was opened: Report() is what its conversion left out (empty for our own songs).
  void opened();

 private:
  ByteString EditorText() const override;
  void ReplaceEditorText(const ByteString& text) override;
  std::optional<std::string> AskOpenName() override;
  std::optional<ChosenSaveName> AskSaveName() override;
  bool AskDiscardChanges(bool forNew) override;
  SaveChangesAnswer AskSaveChanges(const std::string& fileName) override;
  OpenAnswer AskConvert(Dialect dialect) override;
  void Failed(FileFailure what, const std::string& path) override;
  void DocumentChanged() override { emit documentChanged(); }
  void Opened() override { emit opened(); }

  QWidget& m_window;
  QPlainTextEdit& m_editor;
  std::unique_ptr<SongFilePicker> m_picker;
  DocumentCommands m_commands{*this};
};
