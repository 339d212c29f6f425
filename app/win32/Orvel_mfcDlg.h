#pragma once
// The main window: dialog template 102 from the program's resources over the dialog's windowless
// state and logic.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ControlTextExchange.h"
#include "app/core/DialogCore.h"
#include "app/core/DialogWindow.h"
#include "app/core/DocumentCommands.h"
#include "app/core/KeyboardStrip.h"
#include "app/core/PlayingNotes.h"
#include "app/win32/CommandKeys.h"
#include "app/win32/ControlHooks.h"
#include "app/win32/SongMarks.h"
#include "app/win32/WindowQuestions.h"
#include "app/win32/WindowView.h"
#include "platform/win32/WinTypes.h"

class WindowExport;

class COrvel_mfcDlg : private DocumentWindow, private DialogWindow {
 public:
  static constexpr UINT_PTR kUiTimerId = 17993;
  static constexpr UINT kUiTimerInterval = 100;  // ms
  // One-shot: set at each look for the moment what is shown can next change, and no sooner.
  static constexpr UINT_PTR kNotesTimerId = 17996;   // a playing note or the tempo
  static constexpr UINT_PTR kStatusTimerId = 17997;  // the status line's second
  // Posted after the user's keys and clicks in the editor: the cursor may have moved.
  static constexpr UINT kRefreshMessage = WM_APP + 1;

  explicit COrvel_mfcDlg(HINSTANCE instance);
  virtual ~COrvel_mfcDlg();
  COrvel_mfcDlg(const COrvel_mfcDlg&) = delete;
  COrvel_mfcDlg& operator=(const COrvel_mfcDlg&) = delete;

  // Creates the window, which runs OnInitDialog, and handles its messages until it is gone.
  // Returns IDCANCEL once the window is gone, -1 when it could not be made at all.
  INT_PTR DoModal();
  // The window made and started, without the loop: false when it could not be made or start-up
  // ended it. DoModal's loop, and a test's, then hand every message to PreTranslateMessage first.
  bool Create();
  // The window's keys and the dialog manager's; true when msg was theirs.
  bool PreTranslateMessage(MSG& msg);

  // TRUE: the controls' texts into m_song and m_reference; FALSE: the strings into the controls.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  void OnPlay();
  // The notes shown as playing now, in the editor and on the strip.
  const std::vector<PlayingNote>& PlayingNotes() const { return m_playingNotes; }
  // The checker's marks shown in the editor (none before start-up).
  std::size_t MarkCount() const { return m_marks ? m_marks->MarkCount() : 0; }
  // The growing layout, line numbers, findings list and following (none before start-up).
  WindowView* View() { return m_view.get(); }
  void OnStop();
  void OnClear();
  // The About command (16) opens the About box; false for every other command, which is the
  // platform's.
  bool OnSysCommand(UINT id);

  // Start-up in its fixed order; false when the sound device could not be opened (the window
  // is gone then).
  BOOL OnInitDialog();
  // The shutdown steps, then the window destroyed. A second call (the window is gone) does
  // nothing and returns false. When the song or the settings cannot be saved, asks first; false,
  // with the window, its timer and the clock left running, when the user goes back to it.
  bool DestroyWindow();

  // The file commands; the right-click menu and the keys reach them too.
  void OnOpen() { m_files.Open(); }
  bool OpenSongFile(const std::string& path) { return m_files.OpenFile(path); }
  void OnSave() { m_files.Save(); }
  void OnSaveAs() { m_files.SaveAs(); }
  void OnNew();
  // The right-click menu's export (ExportDialog.h); there once start-up has made the window.
  void OnExport();
  WindowExport* Export() const { return m_export.get(); }
  // F6, F7: from the editor's cursor, or its selection in a loop.
  void PlayFromLine();
  void PlayFromCursor();
  void SelectAll();

  // Tests answer the file commands' questions without a box.
  void SetQuestions(std::unique_ptr<WindowQuestions> questions) {
    m_questions = std::move(questions);
  }
  const DocumentCommands& Files() const { return m_files; }

  DialogCore& Core() { return m_core; }
  const DialogCore& Core() const { return m_core; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  UINT_PTR m_uiTimerId = 0;

 protected:
  // Start-up's sound device; tests that use no sound replace it.
  bool OpenSoundDevice() override { return m_core.InitSoundDevice(m_hWnd); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // A command, then a look at what it may have changed.
  bool OnCommand(UINT id);
  bool RunCommand(UINT id);
  void OnPaint();
  // The right-click menu at a place on the screen (-1, -1: from the keyboard), and its command.
  void OnContextMenu(HWND clicked, LPARAM place);
  HMENU BuildMenu() const;
  void OnDropFiles(HDROP drop);
  void UpdateCaption();
  // The one-line status area below the template's: made at start-up, the window that much taller.
  void AddStatusLine();
  void RefreshStatusLine();
  // The playing notes: marks on the keyboard strip and bars under the notes in the editor,
  // drawn over the two controls' own painting.
  void SubclassShowingControls();
  void StartedPlaying();
  void RefreshPlayingNotes();
  // The timer id set to fire once after `wait`, or killed when nothing is due.
  void WakeAfter(UINT_PTR id, std::optional<std::chrono::milliseconds> wait);
  // After a command: playing may have started or stopped, a channel been muted, following
  // turned on; what is shown is looked at once, which also sets the next wake-ups.
  void LookAgain();
  void PaintStripMarks(HWND strip) const;
  void PaintEditorNotes(HWND editor) const;
  // The editor's font measures and client area, for placing the playing notes' bars.
  struct EditorPlace {
    TEXTMETRICW metrics{};
    RECT client{};
  };
  EditorPlace EditorPlaceOf(HWND editor) const;
  std::optional<RECT> EditorNoteBar(HWND editor, const EditorPlace& place,
                                    const PlayingNote& note) const;
  static LRESULT ShowingControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                    void* self, const control_hooks::Next& next);
  // The byte offset in the song the control's texts give of a character place in the editor.
  std::int32_t ByteOffsetInSong(const ControlTexts& texts, DWORD character) const;

  // DocumentWindow: the editor and this window's questions.
  ByteString EditorText() const override;
  void ReplaceEditorText(const ByteString& text) override;
  std::optional<std::string> AskOpenName() override { return m_questions->OpenName(m_hWnd); }
  std::optional<ChosenSaveName> AskSaveName() override { return m_questions->SaveName(m_hWnd); }
  bool AskDiscardChanges(bool forNew) override {
    return m_questions->DiscardChanges(m_hWnd, forNew);
  }
  SaveChangesAnswer AskSaveChanges(const std::string& fileName) override {
    return m_questions->AskSaveChanges(m_hWnd, fileName);
  }
  OpenAnswer AskConvert(Dialect dialect) override {
    return m_questions->AskConvert(m_hWnd, dialect);
  }
  void Failed(FileFailure what, const std::string& path) override;
  void DocumentChanged() override { UpdateCaption(); }
  void Opened() override;

  // Both controls' texts, read and converted here on the UI thread, outside the state lock.
  ControlTexts TakeControlTexts() const;

  // DialogWindow: the steps the core's start-up and shutdown ask of the window.
  void BuildSystemMenu() override;
  void SetIcons() override;
  void StartWindowTimer() override;
  void KillWindowTimer() override;
  void ShowDeviceFailure() override;
  ControlTexts TakeTexts() override { return TakeControlTexts(); }
  void ShowTexts() override { UpdateData(FALSE); }
  bool AskAtClose() override { return m_files.AskAtClose(); }
  DialogCore::ChangedSongAnswer AskChangedSong() override;
  bool AskCloseWithoutSaving(const std::vector<SaveFailure>& failures) override;
  void Started() override;
  void Closing() override;
  void Destroyed() override;

  HINSTANCE m_instance;
  HWND m_hWnd = nullptr;
  DialogCore m_core;
  HICON m_appIcon = nullptr;
  CommandKeys m_keys;
  // The editor's and the panel's sides of the text exchange.
  ControlTextExchange m_songExchange{ControlLineBreak::crLf};
  ControlTextExchange m_referenceExchange{ControlLineBreak::crLf};
  bool m_running = false;  // start-up completed: the editor holds the user's text
  std::unique_ptr<WindowQuestions> m_questions = std::make_unique<SystemWindowQuestions>();
  DocumentCommands m_files{*this};
  std::wstring m_caption;  // the template's, before the document's prefix
  HWND m_statusLine = nullptr;
  std::wstring m_statusShown;
  HWND m_strip = nullptr;  // the keyboard strip's bitmap
  std::vector<PlayingNote> m_playingNotes;
  std::int32_t m_shownTempo = 0;  // the tempo the status line was last drawn with while playing
  bool m_notesPlaying = false;    // the last look at the notes found the song playing
  // The editor's font measures, and the font they are of.
  mutable std::optional<TEXTMETRICW> m_editorMetrics;
  mutable HFONT m_editorMetricsFont = nullptr;
  std::int32_t m_stripBase = kStripDefaultBase;
  bool m_editedSincePlay = false;  // the editor no longer shows the bytes that play
  std::unique_ptr<SongMarks> m_marks;
  std::unique_ptr<WindowExport> m_export;
  std::unique_ptr<WindowView> m_view;
};
