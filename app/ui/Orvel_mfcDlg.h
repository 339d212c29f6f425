#pragma once
// The main window: dialog template 102 on Qt Widgets over the dialog's windowless state and logic.
#include <QBasicTimer>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <memory>
#include <optional>

#include "app/core/ControlTextExchange.h"
#include "app/core/DialogCore.h"
#include "app/core/DialogWindow.h"
#include "app/core/ExportChoice.h"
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
class PlaybackControls;
class PlayingNotesView;
class SongDiagnosticsView;
class SongFilePicker;
class SongFileCommands;
class GrowingLayout;
class LineNumberMargin;
class DiagnosticsList;
class QAction;

class COrvel_mfcDlg : public QDialog, private DialogWindow {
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
  // Ctrl+S: to the open file (Save As when none is open). Ctrl+N: an empty song without a file,
  // asking first when changes would be lost; undoable as Clear is.
  void OnSave();
  void OnNew();
  // The editor's song rendered to an audio file with the loaded voices and channel count, on a
  // worker thread behind a progress dialog that can cancel it: the options first, then the file
  // (a name without an audio suffix gets the chosen type's). A failure shows its box alone.
  void OnExport();
  AudioExport& Export() { return *m_export; }
  QProgressDialog* ExportProgress() const { return m_exportProgress; }
  // Opens the named file into the editor as OnOpen does once it has the name; false when it was
  // not opened (the user kept the edited text or cancelled converting it, or the file could not
  // be read).
  bool OpenSongFile(const QString& path);
  // What converting the last opened file could not carry over, at its places in the file (line,
  // column, message); empty when the file was opened as it is.
  const ConversionReport& OpenConversionReport() const;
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
  // The song as a document: the open file, its changes, the recent files.
  SongFileCommands& Files() { return *m_files; }
  // The one-line status area below the template's area (empty until something fills it).
  QLabel* StatusLine() const;
  // The editor's view toggles of the window's menu, kept in the user's config folder.
  void SetLineNumbersShown(bool shown);
  void SetDiagnosticsListShown(bool shown);
  LineNumberMargin& LineNumbers() { return *m_lineNumbers; }
  DiagnosticsList& DiagnosticsListView() { return *m_diagnosticsList; }
  // Play from the cursor or its line, mute and solo, follow.
  PlaybackControls& Playback() { return *m_playback; }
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
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class PlaybackControls;  // plays the controls' texts as OnPlay does
  // The steps the core's start-up and shutdown ask of the window.
  void SetIcons() override;
  void StartWindowTimer() override;
  void KillWindowTimer() override;
  bool OpenSoundDevice() override;
  void ShowDeviceFailure() override;
  ControlTexts TakeTexts() override { return TakeControlTexts(); }
  void ShowTexts() override { UpdateData(FALSE); }
  bool AskAtClose() override;
  DialogCore::ChangedSongAnswer AskChangedSong() override;
  bool AskCloseWithoutSaving(const std::vector<SaveFailure>& failures) override;
  void Started() override;
  void Closing() override;
  void Destroyed() override;

  // Both controls' texts, read and converted here on the UI thread, outside the state lock.
  ControlTexts TakeControlTexts() const;
  void ExportFinished(bool written, const QString& error);
  void BuildSystemMenu() override;
  void ShowWarningCount(int warnings);
  // The caption: the open file and its changed mark, the template's caption, the warnings.
  void UpdateCaption();
  void AddDocumentCommands(QMenu& menu);
  void AddDocumentKeys();
  // Window size and toggles from and to the user's config folder.
  void ApplyUserConfig();
  void KeepUserConfig() const;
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
  PlaybackControls* m_playback = nullptr;        // owned by the dialog
  QString m_caption;                             // the template's caption, before the warning count
  QIcon m_appIcon;
  QBasicTimer m_uiTimer;
  // The editor's and the panel's sides of the text exchange.
  ControlTextExchange m_songExchange{ControlLineBreak::lineFeed};
  ControlTextExchange m_referenceExchange{ControlLineBreak::lineFeed};
  std::unique_ptr<SongFileCommands> m_files;
  std::unique_ptr<GrowingLayout> m_growth;
  LineNumberMargin* m_lineNumbers = nullptr;     // owned by the editor
  DiagnosticsList* m_diagnosticsList = nullptr;  // owned by the window
  QAction* m_lineNumbersAction = nullptr;
  QAction* m_diagnosticsListAction = nullptr;
  int m_warnings = 0;
  std::unique_ptr<AudioExport> m_export;
  ExportChoice m_exportChoice;                  // the export options chosen last, offered again
  QProgressDialog* m_exportProgress = nullptr;  // while an export runs
  QBasicTimer m_exportPoll;
  bool m_updatingProgress = false;  // inside the progress dialog's setValue
  bool m_running = false;           // start-up completed: the editor holds the user's text
};
