#pragma once
// The main window: dialog template 102 from the program's resources over the dialog's windowless
// state and logic.
#include <optional>
#include <string>

#include "app/core/DialogCore.h"
#include "platform/win32/WinTypes.h"

class COrvel_mfcDlg {
 public:
  static constexpr UINT_PTR kUiTimerId = 17993;
  static constexpr UINT kUiTimerInterval = 100;  // ms

  explicit COrvel_mfcDlg(HINSTANCE instance);
  virtual ~COrvel_mfcDlg();
  COrvel_mfcDlg(const COrvel_mfcDlg&) = delete;
  COrvel_mfcDlg& operator=(const COrvel_mfcDlg&) = delete;

  // Creates the window, which runs OnInitDialog, and handles its messages until it is gone.
  // Returns IDCANCEL once the window is gone, -1 when it could not be made at all.
  INT_PTR DoModal();

  // TRUE: the controls' texts into m_song and m_reference; FALSE: the strings into the controls.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  void OnPlay();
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

  DialogCore& Core() { return m_core; }
  const DialogCore& Core() const { return m_core; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  UINT_PTR m_uiTimerId = 0;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(UINT id);
  void OnPaint();

  // A control's text converted to bytes when the user changed it since UpdateData(FALSE) filled
  // it; nothing when unchanged, so the string keeps exactly the bytes (and buffer) it has.
  std::optional<ByteString> ChangedBytes(int id, const std::wstring& shownText) const;
  // Both controls' texts, read and converted here on the UI thread, outside the state lock.
  ControlTexts TakeControlTexts() const;
  void BuildSystemMenu();

  HINSTANCE m_instance;
  HWND m_hWnd = nullptr;
  DialogCore m_core;
  HICON m_appIcon = nullptr;
  std::wstring m_songShown;       // the editor's text as UpdateData(FALSE) left it
  std::wstring m_referenceShown;  // the panel's text as UpdateData(FALSE) left it
  bool m_running = false;         // start-up completed: the editor holds the user's text
  bool m_windowDestroyed = false;
};
