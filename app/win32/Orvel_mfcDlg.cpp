#include "app/win32/Orvel_mfcDlg.h"

#include "app/win32/AboutDlg.h"
#include "app/win32/CommandKeys.h"
#include "app/win32/ControlText.h"
#include "app/win32/EditControl.h"
#include "app/win32/SaveFailureBox.h"
#include "platform/codepage/CodePage932.h"
#include "res/Resource.h"
#include "res/StringTable.h"

namespace {

std::wstring Wide(std::string_view cp932) {
  const std::u16string text = DecodeCp932(cp932);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

COrvel_mfcDlg::COrvel_mfcDlg(HINSTANCE instance)
    : m_instance(instance), m_appIcon(LoadIconW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME))) {}

COrvel_mfcDlg::~COrvel_mfcDlg() = default;

// A modeless dialog with a loop of its own rather than DialogBox: the keys that press Play and
// Stop from anywhere in the window must be seen before the focused control gets them, and the
// dialog manager's own modal loop has no place for an accelerator table. With no owner window
// there is nothing else for a modal loop to do.
INT_PTR COrvel_mfcDlg::DoModal() {
  const CommandKeys keys;
  if (CreateDialogParamW(m_instance, MAKEINTRESOURCEW(res::IDD_ORVEL_MFC_DIALOG), nullptr,
                         DialogProc, reinterpret_cast<LPARAM>(this)) == nullptr &&
      !m_windowDestroyed) {
    return -1;
  }
  MSG msg;
  while (m_hWnd != nullptr) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for whoever runs the next loop
      break;
    }
    if (got < 0) break;
    if (keys.Translate(m_hWnd, msg)) continue;
    if (IsDialogMessageW(m_hWnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return IDCANCEL;
}

INT_PTR CALLBACK COrvel_mfcDlg::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* dialog = reinterpret_cast<COrvel_mfcDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<COrvel_mfcDlg*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
  }
  if (dialog == nullptr) return FALSE;
  const INT_PTR result = dialog->OnMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    dialog->m_hWnd = nullptr;
  }
  return result;
}

INT_PTR COrvel_mfcDlg::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      // A button's click and an accelerator key (notification 1) alike.
      if (HIWORD(wParam) > 1) return FALSE;
      return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      return OnSysCommand(static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case WM_PAINT:
      if (!IsIconic(m_hWnd)) return FALSE;
      OnPaint();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_appIcon);
    default:
      // The window timer's WM_TIMER among them: the default handling only.
      return FALSE;
  }
}

bool COrvel_mfcDlg::OnCommand(UINT id) {
  switch (id) {
    // Enter outside the editor: the dialog manager presses the default button, Play, or sends
    // IDOK where it finds none.
    case res::IDC_PLAY:
    case IDOK:
      OnPlay();
      return true;
    case res::IDC_STOP:
      OnStop();
      return true;
    case res::IDC_CLEAR:
      OnClear();
      return true;
    case IDCANCEL:  // Escape, the close box, Alt+F4
      DestroyWindow();
      return true;
    default:
      return false;
  }
}

BOOL COrvel_mfcDlg::OnInitDialog() {
  // The editor takes as much text as a song file may hold, not the 30000 characters a user
  // could otherwise type.
  SendDlgItemMessageW(m_hWnd, res::IDC_SONG, EM_SETLIMITTEXT, 0, 0);
  UpdateData(FALSE);
  BuildSystemMenu();
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_appIcon));
  m_core.m_settingsLoaded = false;
  g_mainDialog = &m_core;
  m_core.StartClock();
  m_uiTimerId = SetTimer(m_hWnd, kUiTimerId, kUiTimerInterval, nullptr);

  if (!m_core.InitSoundDevice(m_hWnd)) {
    // The texts as they stand: the two lines joined by a single line feed.
    const std::wstring caption = Wide(res::kDeviceFailureCaption);
    const std::wstring text = Wide(res::kDeviceFailureText);
    MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    DestroyWindow();
    return FALSE;
  }
  m_core.BuildReferenceAndLoadSettings();
  m_core.m_settingsLoaded = true;
  UpdateData(FALSE);
  m_running = true;
  return TRUE;
}

bool COrvel_mfcDlg::DestroyWindow() {
  if (m_windowDestroyed || m_hWnd == nullptr) return false;
  // Asked before anything stops, so that going back finds the window as it was, still playing.
  if (m_core.m_settingsLoaded && !AskBeforeReplacingChangedSong(m_hWnd, m_core)) return false;
  // The editor's text in and the sequencer idle in one hold: no tick may read a song buffer
  // that the exchange has just replaced.
  m_core.StopForClose(TakeControlTexts());
  UpdateData(FALSE);
  if (m_core.m_settingsLoaded) {
    const std::vector<SaveFailure> failures = m_core.SaveSettings();
    // Going back leaves everything running, the song in the editor, to be copied out or saved
    // again once the disk or the folder allows it.
    if (!failures.empty() && !AskCloseWithoutSaving(m_hWnd, failures)) return false;
  }
  KillTimer(m_hWnd, m_uiTimerId);
  m_uiTimerId = 0;
  m_core.StopClock();
  m_windowDestroyed = true;
  return ::DestroyWindow(m_hWnd) != FALSE;
}

BOOL COrvel_mfcDlg::UpdateData(BOOL saveAndValidate) {
  if (m_hWnd == nullptr) return FALSE;
  if (saveAndValidate) {
    m_core.StoreTexts(TakeControlTexts());
    return TRUE;
  }
  // Once the window runs, the editor's text is the user's: replacing it (Clear) is an edit the
  // editor's own undo takes back. Start-up only fills it.
  HWND song = GetDlgItem(m_hWnd, res::IDC_SONG);
  ShowText(song, ControlTextFromBytes(m_core.m_song), m_running);
  m_songShown = WindowText(song);
  HWND reference = GetDlgItem(m_hWnd, res::IDC_REFERENCE);
  ShowText(reference, ControlTextFromBytes(m_core.m_reference), false);
  m_referenceShown = WindowText(reference);
  return TRUE;
}

std::optional<ByteString> COrvel_mfcDlg::ChangedBytes(int id, const std::wstring& shownText) const {
  const std::wstring text = WindowText(GetDlgItem(m_hWnd, id));
  if (text == shownText) return std::nullopt;
  return BytesFromControlText(text);
}

ControlTexts COrvel_mfcDlg::TakeControlTexts() const {
  return {ChangedBytes(res::IDC_SONG, m_songShown),
          ChangedBytes(res::IDC_REFERENCE, m_referenceShown)};
}

void COrvel_mfcDlg::OnPlay() { m_core.Play(TakeControlTexts()); }

void COrvel_mfcDlg::OnStop() { m_core.Stop(); }

void COrvel_mfcDlg::OnClear() {
  m_core.Clear(TakeControlTexts());
  UpdateData(FALSE);
}

bool COrvel_mfcDlg::OnSysCommand(UINT id) {
  if ((id & 0xFFF0) != res::IDM_ABOUTBOX) return false;
  CAboutDlg about(m_instance, m_hWnd);
  about.DoModal();
  return true;
}

void COrvel_mfcDlg::BuildSystemMenu() {
  HMENU menu = GetSystemMenu(m_hWnd, FALSE);
  if (menu == nullptr) return;
  // Length 0: a pointer to the resource's own characters, which are not NUL-terminated.
  const wchar_t* text = nullptr;
  const int length =
      LoadStringW(m_instance, res::IDS_ABOUTBOX, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || text == nullptr) return;
  const std::wstring about(text, static_cast<std::size_t>(length));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, res::IDM_ABOUTBOX, about.c_str());
}

void COrvel_mfcDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  DrawIcon(dc, x, y, m_appIcon);
  EndPaint(m_hWnd, &paint);
}
