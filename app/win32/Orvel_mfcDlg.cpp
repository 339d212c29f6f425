// The layout's templates first: under the Windows headers their style names would be macros.
#include "app/core/WindowLayout.h"

#include "app/win32/Orvel_mfcDlg.h"

#include "app/core/RefreshTiming.h"
#include "app/core/StatusText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/win32/AboutDlg.h"
#include "app/win32/CommandKeys.h"
#include "app/win32/ControlHooks.h"
#include "app/win32/ControlText.h"
#include "app/win32/EditControl.h"
#include "app/win32/ExportDialog.h"
#include "app/win32/SaveFailureBox.h"
#include "platform/codepage/CodePage932.h"
#include "res/Resource.h"
#include "res/StringTable.h"

namespace {

std::wstring Wide(std::string_view cp932) {
  const std::u16string text = DecodeCp932(cp932);
  return std::wstring(text.begin(), text.end());
}

void AddItem(HMENU menu, int id, std::string_view text, UINT flags = 0) {
  AppendMenuW(menu, MF_STRING | flags, static_cast<UINT_PTR>(id), Wide(text).c_str());
}

void AddSubmenu(HMENU menu, HMENU submenu, std::string_view text) {
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), Wide(text).c_str());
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
  if (!Create() && !m_core.WindowGone()) return -1;
  MSG msg;
  while (m_hWnd != nullptr) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for whoever runs the next loop
      break;
    }
    if (got < 0) break;
    if (PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return IDCANCEL;
}

bool COrvel_mfcDlg::Create() {
  return CreateDialogParamW(m_instance, MAKEINTRESOURCEW(res::IDD_ORVEL_MFC_DIALOG), nullptr,
                            DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr &&
         m_hWnd != nullptr;
}

bool COrvel_mfcDlg::PreTranslateMessage(MSG& msg) {
  if (m_hWnd == nullptr) return false;
  // Keys and clicks may move the cursor; a mere movement of the mouse does not.
  const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                     (msg.message > WM_MOUSEMOVE && msg.message <= WM_MOUSELAST);
  if (input && msg.hwnd == GetDlgItem(m_hWnd, res::IDC_SONG))
    PostMessageW(m_hWnd, kRefreshMessage, 0, 0);
  if (m_export && m_export->ProgressBox() != nullptr &&
      IsDialogMessageW(m_export->ProgressBox(), &msg))
    return true;
  return m_keys.Translate(m_hWnd, msg) || IsDialogMessageW(m_hWnd, &msg);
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

INT_PTR COrvel_mfcDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_export && m_export->OnMessage(message, wParam)) return TRUE;
  if (m_view && m_view->OnMessage(message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == res::IDC_SONG) {
        if (m_marks) m_marks->TextChanged();
        if (m_view) m_view->TextChanged();
        UpdateCaption();  // the changed mark
        if (!m_editedSincePlay && !m_playingNotes.empty())
          InvalidateRect(GetDlgItem(m_hWnd, res::IDC_SONG), nullptr, TRUE);
        m_editedSincePlay = true;
        return TRUE;
      }
      // A button's click and an accelerator key (notification 1) alike.
      if (HIWORD(wParam) > 1) return FALSE;
      return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_NOTIFY:
      return m_marks && m_marks->OnNotify(lParam) ? TRUE : FALSE;
    case SongMarks::kCheckedMessage:
      if (m_marks) m_marks->TakeResult();
      if (m_marks && m_view) m_view->Checked(*m_marks);
      UpdateCaption();  // the warnings' count
      return TRUE;
    case WM_TIMER:
      if (wParam == SongMarks::kQuietTimer && m_marks) {
        m_marks->CheckNow();
        return TRUE;
      }
      // Each a single wake-up: the look it makes sets it again for the next change (which
      // replaces its wait) or kills it; the start-up's periodic timer wakes nothing here.
      if (wParam == kNotesTimerId) {
        RefreshPlayingNotes();
        return TRUE;
      }
      if (wParam == kStatusTimerId) {
        RefreshStatusLine();
        return TRUE;
      }
      return FALSE;
    case kRefreshMessage:
      RefreshStatusLine();
      if (m_view && !m_editedSincePlay) m_view->Follow(m_core);  // the cursor may have moved
      return TRUE;
    case WM_SYSCOMMAND:
      return OnSysCommand(static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case WM_PAINT:
      if (!IsIconic(m_hWnd)) return FALSE;
      OnPaint();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_appIcon);
    default:
      return FALSE;
  }
}

bool COrvel_mfcDlg::OnCommand(UINT id) {
  const bool handled = RunCommand(id);
  LookAgain();
  return handled;
}

void COrvel_mfcDlg::LookAgain() {
  // Not once the command has closed the window.
  if (m_hWnd == nullptr || !m_running || m_core.WindowGone()) return;
  RefreshPlayingNotes();
  RefreshStatusLine();
  if (m_view && !m_editedSincePlay) m_view->Follow(m_core);
}

void COrvel_mfcDlg::WakeAfter(UINT_PTR id, std::optional<std::chrono::milliseconds> wait) {
  if (m_hWnd == nullptr) return;  // a timer of no window would be the thread's
  if (!wait) {
    KillTimer(m_hWnd, id);
    return;
  }
  // Setting the id again replaces its wait; the system raises one below its least to that.
  SetTimer(m_hWnd, id, static_cast<UINT>(wait->count()), nullptr);
}

bool COrvel_mfcDlg::RunCommand(UINT id) {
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
    case command::kOpen:
      OnOpen();
      return true;
    case command::kSave:
      OnSave();
      return true;
    case command::kSaveAs:
      OnSaveAs();
      return true;
    case command::kExport:
      OnExport();
      return true;
    case command::kNew:
      OnNew();
      return true;
    case command::kPlayFromLine:
      PlayFromLine();
      return true;
    case command::kPlayFromCursor:
      PlayFromCursor();
      return true;
    case command::kStop:
      OnStop();
      return true;
    case command::kSelectAll:
      SelectAll();
      return true;
    default:
      break;
  }
  if (m_view && m_view->OnCommand(id)) return true;
  const int channelCommand = static_cast<int>(id);
  if (channelCommand >= command::kMuteFirst &&
      channelCommand < command::kMuteFirst + command::kChannels) {
    m_core.ToggleMute(channelCommand - command::kMuteFirst);
    return true;
  }
  if (channelCommand >= command::kSoloFirst &&
      channelCommand < command::kSoloFirst + command::kChannels) {
    m_core.ToggleSolo(channelCommand - command::kSoloFirst);
    return true;
  }
  const std::size_t recent = static_cast<std::size_t>(channelCommand - command::kRecentFirst);
  if (channelCommand >= command::kRecentFirst && recent < m_files.Recent().Paths().size()) {
    // A copy: opening the file reorders the list.
    const std::string path = m_files.Recent().Paths()[recent];
    OpenSongFile(path);
    return true;
  }
  return false;
}

BOOL COrvel_mfcDlg::OnInitDialog() {
  // The editor takes as much text as a song file may hold, not the 30000 characters a user
  // could otherwise type.
  SendDlgItemMessageW(m_hWnd, res::IDC_SONG, EM_SETLIMITTEXT, 0, 0);
  AddStatusLine();
  m_marks = std::make_unique<SongMarks>(m_hWnd, GetDlgItem(m_hWnd, res::IDC_SONG),
                                        [this] { return m_core.Sequencer().m_channelCount; });
  SubclassShowingControls();
  return m_core.OnInitDialog(*this) ? TRUE : FALSE;
}

void COrvel_mfcDlg::SetIcons() {
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_appIcon));
}

void COrvel_mfcDlg::StartWindowTimer() {
  m_uiTimerId = SetTimer(m_hWnd, kUiTimerId, kUiTimerInterval, nullptr);
}

void COrvel_mfcDlg::KillWindowTimer() {
  KillTimer(m_hWnd, m_uiTimerId);
  m_uiTimerId = 0;
}

void COrvel_mfcDlg::ShowDeviceFailure() {
  // The texts as they stand: the two lines joined by a single line feed.
  const std::wstring caption = Wide(res::kDeviceFailureCaption);
  const std::wstring text = Wide(res::kDeviceFailureText);
  MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void COrvel_mfcDlg::Started() {
  m_running = true;
  m_caption = WindowText(m_hWnd);
  m_files.Started();
  m_export = std::make_unique<WindowExport>(m_hWnd);
  DragAcceptFiles(m_hWnd, TRUE);
  RefreshStatusLine();
  m_marks->TextChanged();  // the song start-up put there is checked too
  m_view = std::make_unique<WindowView>(m_hWnd, m_instance, GetDlgItem(m_hWnd, res::IDC_SONG),
                                        m_statusLine);
}

bool COrvel_mfcDlg::DestroyWindow() {
  if (m_hWnd == nullptr) return false;
  return m_core.DestroyWindow(*this);
}

DialogCore::ChangedSongAnswer COrvel_mfcDlg::AskChangedSong() { return AskChangedSongBox(m_hWnd); }

bool COrvel_mfcDlg::AskCloseWithoutSaving(const std::vector<SaveFailure>& failures) {
  return ::AskCloseWithoutSaving(m_hWnd, failures);
}

void COrvel_mfcDlg::Closing() {
  if (m_view) m_view->Keep();
  if (m_marks) m_marks->Stop();
  if (m_export) m_export->Cancel();  // a running export stops and leaves no file
}

void COrvel_mfcDlg::Destroyed() { ::DestroyWindow(m_hWnd); }

BOOL COrvel_mfcDlg::UpdateData(BOOL saveAndValidate) {
  if (m_hWnd == nullptr) return FALSE;
  if (saveAndValidate) {
    m_core.StoreTexts(TakeControlTexts());
    return TRUE;
  }
  // Once the window runs, the editor's text is the user's: replacing it (Clear) is an edit the
  // editor's own undo takes back. Start-up only fills it.
  const auto show = [this](int id, ControlTextExchange& exchange, const ByteString& bytes,
                           bool undoable) {
    HWND control = GetDlgItem(m_hWnd, id);
    const std::u16string text = exchange.TextOf(bytes.view());
    ShowText(control, std::wstring(text.begin(), text.end()), undoable);
    const std::wstring shown = WindowText(control);
    exchange.Shown(std::u16string(shown.begin(), shown.end()));
  };
  show(res::IDC_SONG, m_songExchange, m_core.Song(), m_running);
  show(res::IDC_REFERENCE, m_referenceExchange, m_core.Reference(), false);
  return TRUE;
}

ControlTexts COrvel_mfcDlg::TakeControlTexts() const {
  const auto text = [this](int id) {
    const std::wstring wide = WindowText(GetDlgItem(m_hWnd, id));
    return std::u16string(wide.begin(), wide.end());
  };
  return {m_songExchange.Taken(text(res::IDC_SONG)),
          m_referenceExchange.Taken(text(res::IDC_REFERENCE))};
}

void COrvel_mfcDlg::OnPlay() {
  m_core.Play(TakeControlTexts());
  StartedPlaying();
}

void COrvel_mfcDlg::OnStop() {
  m_core.Stop();
  RefreshPlayingNotes();
  RefreshStatusLine();
}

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

void COrvel_mfcDlg::OnNew() {
  if (!m_files.MayStartNew()) return;
  OnClear();
  m_files.Emptied();
}

std::int32_t COrvel_mfcDlg::ByteOffsetInSong(const ControlTexts& texts, DWORD character) const {
  const std::string_view bytes = texts.song ? texts.song->view() : m_core.Song().view();
  return static_cast<std::int32_t>(WalkBytePlaces(bytes, SIZE_MAX, character).byte);
}

void COrvel_mfcDlg::PlayFromLine() {
  ControlTexts texts = TakeControlTexts();
  DWORD from = 0;
  SendDlgItemMessageW(m_hWnd, res::IDC_SONG, EM_GETSEL, reinterpret_cast<WPARAM>(&from), 0);
  const std::int32_t offset = ByteOffsetInSong(texts, from);
  m_core.PlayFromLine(std::move(texts), offset);
  StartedPlaying();
}

void COrvel_mfcDlg::PlayFromCursor() {
  ControlTexts texts = TakeControlTexts();
  DWORD from = 0;
  DWORD to = 0;
  SendDlgItemMessageW(m_hWnd, res::IDC_SONG, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                      reinterpret_cast<LPARAM>(&to));
  const std::int32_t start = ByteOffsetInSong(texts, from);
  const std::int32_t end = ByteOffsetInSong(texts, to);
  if (end > start) {
    m_core.PlaySelection(std::move(texts), start, end);
  } else {
    m_core.PlayFromCursor(std::move(texts), start);
  }
  StartedPlaying();
}

void COrvel_mfcDlg::OnExport() {
  if (!m_export) return;
  m_export->Start(EditorText(), m_core.Sequencer().m_channelCount, m_core.AudibleChannels());
}

void COrvel_mfcDlg::SelectAll() {
  HWND reference = GetDlgItem(m_hWnd, res::IDC_REFERENCE);
  HWND target = GetFocus() == reference ? reference : GetDlgItem(m_hWnd, res::IDC_SONG);
  SetFocus(target);
  SendMessageW(target, EM_SETSEL, 0, -1);
}

HMENU COrvel_mfcDlg::BuildMenu() const {
  HMENU menu = CreatePopupMenu();
  AddItem(menu, command::kOpen, res::kOpenCommand);
  AddItem(menu, command::kSaveAs, res::kSaveAsCommand);
  AddItem(menu, command::kExport, res::kExportCommand);
  AddItem(menu, command::kNew, res::kNewCommand);
  AddItem(menu, command::kSave, res::kSaveCommand);
  HMENU recent = CreatePopupMenu();
  const std::vector<std::string>& paths = m_files.Recent().Paths();
  if (paths.empty()) AddItem(recent, 0, res::kNoRecentFiles, MF_GRAYED);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    AppendMenuW(recent, MF_STRING, static_cast<UINT_PTR>(command::kRecentFirst + i),
                WideFileName(paths[i]).c_str());
  }
  AddSubmenu(menu, recent, res::kRecentFilesMenu);
  if (m_view) m_view->AddEditorToggles(menu);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  HMENU channels = CreatePopupMenu();
  const int driven = m_core.Sequencer().DrivenChannelCount();
  for (int channel = 0; channel < driven && channel < command::kChannels; ++channel) {
    if (channel > 0) AppendMenuW(channels, MF_SEPARATOR, 0, nullptr);
    const std::wstring number = std::to_wstring(channel + 1);
    // The keys beside the items; the accelerator table does the work while the menu is closed.
    std::wstring muteKey;
    std::wstring soloKey;
    if (channel < command::kKeyedChannels) {
      const std::wstring digit = std::to_wstring((channel + 1) % command::kKeyedChannels);
      muteKey = L"\tCtrl+" + digit;
      soloKey = L"\tCtrl+Shift+" + digit;
    }
    AppendMenuW(channels, MF_STRING | (m_core.Muted(channel) ? MF_CHECKED : 0),
                static_cast<UINT_PTR>(command::kMuteFirst + channel),
                (WithArgument(Wide(res::kMuteItem), number) + muteKey).c_str());
    AppendMenuW(channels, MF_STRING | (m_core.Soloed(channel) ? MF_CHECKED : 0),
                static_cast<UINT_PTR>(command::kSoloFirst + channel),
                (WithArgument(Wide(res::kSoloItem), number) + soloKey).c_str());
  }
  AddSubmenu(menu, channels, res::kChannelMenu);
  if (m_view) m_view->AddFollowToggle(menu);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  const std::string_view about = res::LoadResourceString(res::IDS_ABOUTBOX);
  AddItem(menu, static_cast<int>(res::IDM_ABOUTBOX), about);
  return menu;
}

void COrvel_mfcDlg::OnContextMenu(HWND clicked, LPARAM place) {
  // The two text boxes have menus of their own.
  if (clicked == GetDlgItem(m_hWnd, res::IDC_SONG) ||
      clicked == GetDlgItem(m_hWnd, res::IDC_REFERENCE)) {
    return;
  }
  POINT at{static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place))};
  if (place == -1) {  // Shift+F10 or the menu key: at the window's top left corner
    at = POINT{0, 0};
    ClientToScreen(m_hWnd, &at);
  }
  HMENU menu = BuildMenu();
  const UINT id = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, m_hWnd, nullptr));
  DestroyMenu(menu);
  if (id == res::IDM_ABOUTBOX) {
    OnSysCommand(id);
  } else if (id != 0) {
    OnCommand(id);
  }
}

void COrvel_mfcDlg::OnDropFiles(HDROP drop) {
  // The first song file among those dropped.
  std::optional<std::string> song;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && !song; ++i) {
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    std::string narrow(name.size() * 2 + 1, '\0');
    const int length = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow.data(),
                                           static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    if (IsSongFileName(narrow)) song = narrow;
  }
  DragFinish(drop);
  if (song) OpenSongFile(*song);
}

void COrvel_mfcDlg::UpdateCaption() {
  if (!m_running || m_hWnd == nullptr) return;
  const std::int32_t warnings = m_marks ? m_marks->Warnings() : 0;
  const std::wstring caption =
      WideFileName(m_files.CaptionPrefix()) + m_caption +
      (warnings == 0 ? std::wstring()
                     : WithArgument(Wide(res::kWarningsCaption), std::to_wstring(warnings)));
  if (WindowText(m_hWnd) != caption) SetWindowTextW(m_hWnd, caption.c_str());
}

ByteString COrvel_mfcDlg::EditorText() const {
  return BytesFromControlText(WindowText(GetDlgItem(m_hWnd, res::IDC_SONG)));
}

void COrvel_mfcDlg::ReplaceEditorText(const ByteString& text) {
  ShowText(GetDlgItem(m_hWnd, res::IDC_SONG), ControlTextFromBytes(text), true);
}

void COrvel_mfcDlg::Opened() {
  if (m_view) m_view->Opened(WideFileName(m_files.SourceOfReport()), m_files.Report());
}

void COrvel_mfcDlg::Failed(FileFailure what, const std::string& path) {
  const std::string_view text =
      what == FileFailure::open ? res::kOpenFailedText : res::kSaveFailedText;
  m_questions->Failed(m_hWnd, WithArgument(Wide(text), WideFileName(path)));
}

void COrvel_mfcDlg::AddStatusLine() {
  const LayoutRect units = StatusLineUnits(res::kMainDialog);
  RECT area{units.x, units.y, units.x + units.width, units.y + units.height};
  MapDialogRect(m_hWnd, &area);
  RECT client;
  GetClientRect(m_hWnd, &client);
  RECT window;
  GetWindowRect(m_hWnd, &window);
  SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left,
               window.bottom - window.top + (area.bottom - client.bottom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_statusLine =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                      area.left, area.top, area.right - area.left, area.bottom - area.top, m_hWnd,
                      nullptr, m_instance, nullptr);
  SendMessageW(m_statusLine, WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
}

void COrvel_mfcDlg::RefreshStatusLine() {
  if (m_statusLine == nullptr || !m_running) return;
  HWND editor = GetDlgItem(m_hWnd, res::IDC_SONG);
  DWORD from = 0;
  DWORD caret = 0;
  SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&caret));
  const auto line = static_cast<std::int32_t>(SendMessageW(editor, EM_LINEFROMCHAR, caret, 0));
  const auto lineStart = static_cast<DWORD>(SendMessageW(editor, EM_LINEINDEX, line, 0));
  const DialogCore::PlaybackPosition position = m_core.ReadPlaybackPosition();
  // Stopped, or past the end of a song that ends: only the cursor moves the line now.
  const std::int64_t calls =
      position.playing ? CallsUntilPlayTimeChanges(position.positionCall, m_core.Timeline(),
                                                   position.callsUntilWrap)
                       : kNoChangeDue;
  WakeAfter(kStatusTimerId, calls == kNoChangeDue
                                ? std::nullopt
                                : std::optional(WaitForCall(calls, position.lastCall,
                                                            std::chrono::steady_clock::now())));
  StatusFields fields;
  fields.playing = position.playing;
  fields.positionCall = position.positionCall;
  fields.timeline = &m_core.Timeline();
  fields.tempo = position.tempo;
  fields.line = line + 1;
  fields.column = static_cast<std::int32_t>(caret - lineStart) + 1;
  const std::wstring text = ControlTextFromBytes(FormatStatusText(fields));
  // Only a changed line is drawn again.
  if (text == m_statusShown) return;
  m_statusShown = text;
  SetWindowTextW(m_statusLine, text.c_str());
}

namespace {

// Hues far apart for neighbouring channels, which are the ones a song uses together; as the
// Linux window colours them (saturation 200, value 230 of 255).
COLORREF ChannelColour(int channel, bool muted) {
  if (muted) return RGB(150, 150, 150);
  static constexpr int kHues[16] = {0,  210, 120, 40, 280, 170, 330, 80,
                                    20, 240, 150, 60, 300, 190, 350, 100};
  const int hue = kHues[channel % 16];
  const int v = 230;
  const int low = v * (255 - 200) / 255;
  const int rising = low + (v - low) * (hue % 60) / 60;
  const int falling = v - (v - low) * (hue % 60) / 60;
  switch (hue / 60) {
    case 0:
      return RGB(v, rising, low);
    case 1:
      return RGB(falling, v, low);
    case 2:
      return RGB(low, v, rising);
    case 3:
      return RGB(low, falling, v);
    case 4:
      return RGB(rising, low, v);
    default:
      return RGB(v, low, falling);
  }
}

// The editor's character place of a byte of the song.
DWORD CharacterOfByte(std::string_view bytes, std::int32_t offset) {
  return static_cast<DWORD>(
      WalkBytePlaces(bytes, static_cast<std::size_t>(offset), SIZE_MAX).place);
}

}  // namespace

void COrvel_mfcDlg::SubclassShowingControls() {
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
      wchar_t className[16] = {};
      GetClassNameW(child, className, 16);
      if (lstrcmpiW(className, L"Static") == 0) m_strip = child;
    }
  }
  if (m_strip != nullptr) control_hooks::Add(m_strip, ShowingControlProc, this);
  control_hooks::Add(GetDlgItem(m_hWnd, res::IDC_SONG), ShowingControlProc, this);
}

LRESULT COrvel_mfcDlg::ShowingControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                          void* self, const control_hooks::Next& next) {
  auto* dialog = static_cast<COrvel_mfcDlg*>(self);
  if (control != dialog->m_strip && dialog->m_marks) {
    if (message == WM_MOUSEMOVE) dialog->m_marks->MouseMoved(lParam);
    // The marks' tooltip sees the editor's mouse messages from here.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
      dialog->m_marks->RelayMouse(control, message, wParam, lParam);
  }
  if (message != WM_PAINT) return next(message, wParam, lParam);
  const LRESULT result = next(message, wParam, lParam);
  if (control == dialog->m_strip) {
    dialog->PaintStripMarks(control);
  } else {
    dialog->PaintEditorNotes(control);
    if (dialog->m_marks) dialog->m_marks->Paint(control);
  }
  return result;
}

void COrvel_mfcDlg::StartedPlaying() {
  const SongTimeline& timeline = m_core.Timeline();
  m_stripBase = StripBaseNote(timeline.sounded, timeline.lowestNote, timeline.highestNote);
  m_editedSincePlay = false;
  m_shownTempo = 0;
  RefreshPlayingNotes();
  RefreshStatusLine();
}

void COrvel_mfcDlg::RefreshPlayingNotes() {
  PlayingNotesNow now = ReadPlayingNotes(m_core, m_stripBase);
  WakeAfter(kNotesTimerId, now.playing
                               ? std::optional(WaitForCall(now.callsUntilChange, now.lastCall,
                                                           std::chrono::steady_clock::now()))
                               : std::nullopt);
  // The tempo changes only at a call that can change the notes; the line shows it at once. The
  // notes' end is not the time's: the line follows that by its own wake-ups.
  const bool tempoChanged = now.playing && now.tempo != m_shownTempo;
  const bool ended = m_notesPlaying && !now.playing;
  m_notesPlaying = now.playing;
  if (now.playing) m_shownTempo = now.tempo;
  if (tempoChanged || ended) RefreshStatusLine();
  if (now.notes == m_playingNotes) return;
  // Only the controls whose part changed are drawn again.
  const auto keys = [](const std::vector<PlayingNote>& notes) {
    std::vector<std::pair<int, bool>> out;
    for (const PlayingNote& note : notes)
      out.emplace_back(note.key * 16 + note.channel, note.muted);
    return out;
  };
  const bool keysChanged = keys(now.notes) != keys(m_playingNotes);
  if (keysChanged && m_strip != nullptr) {
    // Only the marks of the keys whose channels changed: the strip's bitmap comes back there,
    // and the marks are drawn over it again.
    for (int key = 0; key < kStripKeyCount; ++key) {
      const auto onKey = [key](const std::vector<PlayingNote>& notes) {
        std::vector<std::pair<int, bool>> out;
        for (const PlayingNote& note : notes)
          if (note.key == key) out.emplace_back(note.channel, note.muted);
        return out;
      };
      if (onKey(now.notes) == onKey(m_playingNotes)) continue;
      const StripRect area = StripMarkArea(key);
      const RECT r{area.x, area.y, area.x + area.width, area.y + area.height};
      InvalidateRect(m_strip, &r, FALSE);
    }
  }
  const std::vector<PlayingNote> previous = std::exchange(m_playingNotes, std::move(now.notes));
  if (m_editedSincePlay) return;
  // In the editor only the bars that went or came: drawing its whole text again at every note
  // is most of what the window costs while a song plays.
  HWND editor = GetDlgItem(m_hWnd, res::IDC_SONG);
  const EditorPlace place = EditorPlaceOf(editor);
  const auto invalidateChanged = [&](const std::vector<PlayingNote>& notes,
                                     const std::vector<PlayingNote>& others) {
    for (const PlayingNote& note : notes) {
      if (std::find(others.begin(), others.end(), note) != others.end()) continue;
      if (const std::optional<RECT> bar = EditorNoteBar(editor, place, note))
        InvalidateRect(editor, &*bar, FALSE);
    }
  };
  invalidateChanged(previous, m_playingNotes);
  invalidateChanged(m_playingNotes, previous);
  if (m_view) m_view->Follow(m_core);  // the notes moved
}

COrvel_mfcDlg::EditorPlace COrvel_mfcDlg::EditorPlaceOf(HWND editor) const {
  EditorPlace place;
  // The font's measures once per font: a device context of the editor for them at every note
  // is a round trip to the display's driver (and, under Wine, to the wine server).
  const auto font = reinterpret_cast<HFONT>(SendMessageW(editor, WM_GETFONT, 0, 0));
  if (!m_editorMetrics || m_editorMetricsFont != font) {
    HDC dc = GetDC(editor);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(editor, dc);
    m_editorMetrics = metrics;
    m_editorMetricsFont = font;
  }
  place.metrics = *m_editorMetrics;
  GetClientRect(editor, &place.client);
  return place;
}

std::optional<RECT> COrvel_mfcDlg::EditorNoteBar(HWND editor, const EditorPlace& place,
                                                 const PlayingNote& note) const {
  if (!note.spanned) return std::nullopt;
  const DWORD first = CharacterOfByte(m_core.Song().view(), note.from);
  const DWORD last = CharacterOfByte(m_core.Song().view(), note.to) - 1;
  const LRESULT from = SendMessageW(editor, EM_POSFROMCHAR, first, 0);
  const LRESULT to = SendMessageW(editor, EM_POSFROMCHAR, last, 0);
  if (from == -1 || to == -1) return std::nullopt;
  const int left = static_cast<short>(LOWORD(from));
  const int top = static_cast<short>(HIWORD(from));
  const int right = static_cast<short>(LOWORD(to)) + place.metrics.tmAveCharWidth;
  if (top < 0 || top >= place.client.bottom || static_cast<short>(HIWORD(to)) != top)
    return std::nullopt;
  // A bar under the note's letters, leaving the text readable.
  return RECT{left, top + place.metrics.tmHeight - 2, std::max(right, left + 2),
              top + place.metrics.tmHeight};
}

void COrvel_mfcDlg::PaintStripMarks(HWND strip) const {
  if (m_playingNotes.empty()) return;
  HDC dc = GetDC(strip);
  for (int key = 0; key < kStripKeyCount; ++key) {
    std::vector<const PlayingNote*> onKey;
    for (const PlayingNote& note : m_playingNotes) {
      if (note.key == key) onKey.push_back(&note);
    }
    if (onKey.empty()) continue;
    // Channels on one key share its mark side by side.
    const StripRect area = StripMarkArea(key);
    const int count = static_cast<int>(onKey.size());
    for (int i = 0; i < count; ++i) {
      const int left = area.x + area.width * i / count;
      const int right = std::max(area.x + area.width * (i + 1) / count, left + 1);
      const RECT r{left, area.y, right, area.y + area.height};
      HBRUSH brush = CreateSolidBrush(ChannelColour(onKey[static_cast<std::size_t>(i)]->channel,
                                                    onKey[static_cast<std::size_t>(i)]->muted));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
  }
  ReleaseDC(strip, dc);
}

void COrvel_mfcDlg::PaintEditorNotes(HWND editor) const {
  if (m_editedSincePlay || m_playingNotes.empty()) return;
  const EditorPlace place = EditorPlaceOf(editor);
  HDC dc = GetDC(editor);
  for (const PlayingNote& note : m_playingNotes) {
    const std::optional<RECT> bar = EditorNoteBar(editor, place, note);
    if (!bar) continue;
    // In the note's channel's colour.
    HBRUSH brush = CreateSolidBrush(ChannelColour(note.channel, note.muted));
    FillRect(dc, &*bar, brush);
    DeleteObject(brush);
  }
  ReleaseDC(editor, dc);
}
