#pragma once
// The main window: dialog template 102 on Qt Widgets over the dialog's windowless state and logic.
#include <QBasicTimer>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <memory>
#include <optional>

#include "app/core/DialogCore.h"
#include "app/ui/DialogBuilder.h"
#include "convert/ConversionNote.h"
#include "platform/win32/WinTypes.h"

class QContextMenuEvent;
class AudioExport;
class QDragEnterEvent;
class QProgressDialog;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class EditorSelections;
class PlayingNotesView;
class SongDiagnosticsView;
class SongFilePicker;

class COrvel_mfcDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr UINT_PTR kUiTimerId = 17993;
  static constexpr int kUiTimerInterval = 100;  // ms

  explicit COrvel_mfcDlg(QWidget* parent = nullptr);
  ~COrvel_mfcDlg() override;

  // Creates the window, runs OnInitDialog and, when start-up completed, the modal loop.
  // Returns the dialog's result; Rejected when start-up failed.
  int DoModal();

  // TRUE: the controls' texts into m_song and m_reference; FALSE: the strings into the controls.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  void OnPlay();
  void OnStop();
  void OnClear();
  // The menu's file commands: a song file into the editor (asking first when the editor's text
  // has changed since it was opened or saved), and the editor's text to a file.
  void OnOpen();
  void OnSaveAs();
  // The editor's song rendered to an audio file with the loaded voices and channel count, on a
  // worker thread behind a progress dialog that can cancel it.
  void OnExport();
  AudioExport& Export() { return *m_export; }
  QProgressDialog* ExportProgress() const { return m_exportProgress; }
  // Opens the named file into the editor as OnOpen does once it has the name; false when it was
  // not opened (the user kept the edited text or cancelled converting it, or the file could not
  // be read).
  bool OpenSongFile(const QString& path);
  // What converting the last opened file could not carry over, at its places in the file (line,
  // column, message); empty when the file was opened as it is.
  const ConversionReport& OpenConversionReport() const { return m_openReport; }
  // Replaces what the file commands ask the user; tests answer for them.
  void SetFilePicker(std::unique_ptr<SongFilePicker> picker);
  // The About command (16) opens the About box; every other command is the platform's.
  void OnSysCommand(UINT id);

  // Start-up in its fixed order; false when the sound device could not be opened.
  bool OnInitDialog();
  // The shutdown steps, once; a second call (the window is gone) does nothing and returns false.
  // When the song or the settings cannot be saved, asks first; false, with the window left as
  // it was, when the user goes back to it.
  bool DestroyWindow();

  // The dialog's state and logic: the song, the panel text, the sequencer, the sound manager,
  // the clock and the files. The window holds it and touches nothing else of the engine.
  DialogCore& Core() { return m_core; }
  const DialogCore& Core() const { return m_core; }

  QWidget* Control(int id) const { return m_built.Control(id); }
  const BuiltDialog& Built() const { return m_built; }
  // The static that shows bitmap 137.
  QLabel* KeyboardStrip() const;
  // The menu that stands in for the system menu: a separator and the About command.
  QMenu& SystemMenu() { return *m_systemMenu; }
  // The song checker's underlines in the editor.
  SongDiagnosticsView& Diagnostics() { return *m_diagnostics; }
  // The playing notes in the editor and on the keyboard strip.
  PlayingNotesView& PlayingNotes() { return *m_playingNotes; }
  UINT_PTR m_uiTimerId = 0;

 protected:
  virtual void DoDataExchange(bool saveAndValidate);
  void done(int result) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A control's text converted to bytes when the user changed it since UpdateData(FALSE) filled
  // it; nothing when unchanged, so the string keeps exactly the bytes (and buffer) it has.
  static std::optional<ByteString> ChangedBytes(const QPlainTextEdit& edit,
                                                const QString& shownText);
  // Both controls' texts, read and converted here on the UI thread, outside the state lock.
  ControlTexts TakeControlTexts() const;
  void ExportFinished(bool written, const QString& error);
  void BuildSystemMenu();
  void ShowWarningCount(int warnings);
  // Puts text into an edit control; undoable: as one edit the user can take back.
  static void ShowText(QPlainTextEdit& edit, const QString& text, bool undoable);

  DialogCore m_core;
  BuiltDialog m_built;
  QPushButton* m_play = nullptr;
  QPushButton* m_stop = nullptr;
  QPushButton* m_clear = nullptr;
  QPlainTextEdit* m_songEdit = nullptr;
  QPlainTextEdit* m_referenceEdit = nullptr;
  QMenu* m_systemMenu = nullptr;
  std::unique_ptr<EditorSelections> m_selections;
  SongDiagnosticsView* m_diagnostics = nullptr;  // owned by the editor
  PlayingNotesView* m_playingNotes = nullptr;    // owned by the editor
  QString m_caption;                             // the template's caption, before the warning count
  QIcon m_appIcon;
  QBasicTimer m_uiTimer;
  QString m_songShown;  // the editor's text as UpdateData(FALSE) left it
  QString m_songKept;   // the editor's text as it was last opened, saved or loaded at start-up
  std::unique_ptr<SongFilePicker> m_filePicker;
  std::unique_ptr<AudioExport> m_export;
  QProgressDialog* m_exportProgress = nullptr;  // while an export runs
  QBasicTimer m_exportPoll;
  QString m_referenceShown;  // the panel's text as UpdateData(FALSE) left it
  bool m_running = false;    // start-up completed: the editor holds the user's text
  bool m_windowDestroyed = false;
  ConversionReport m_openReport;
};
