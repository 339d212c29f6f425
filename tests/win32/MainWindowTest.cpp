// The native main window used as a person uses it: keys through the window's own key table, the
// right-click menu opened by a right click on a button and chosen with the arrow keys, files
// dropped on the window. Its questions are answered by a script instead of boxes, and it makes no
// sound (no device is opened), so it needs neither a person nor a sound server.
// res/ first: under the Windows headers its style names would be macros.
#include "res/DialogTemplates.h"

#include <gtest/gtest.h>

#include "platform/win32/WinTypes.h"
// After the Windows headers, which it needs.
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/ControlText.h"
#include "app/win32/EditControl.h"
#include "app/win32/ExportDialog.h"
#include "app/win32/Orvel_mfcDlg.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The answers a person would give, and the questions seen.
struct Script {
  std::deque<std::string> openNames;
  std::deque<ChosenSaveName> saveNames;
  bool discard = false;
  SaveChangesAnswer atClose = SaveChangesAnswer::DontSave;
  std::vector<std::string> asked;
  std::vector<std::wstring> failures;
};

class ScriptedQuestions : public WindowQuestions {
 public:
  explicit ScriptedQuestions(Script& script) : m_script(script) {}
  std::optional<std::string> OpenName(HWND) override {
    m_script.asked.push_back("open");
    if (m_script.openNames.empty()) return std::nullopt;
    std::string name = m_script.openNames.front();
    m_script.openNames.pop_front();
    return name;
  }
  std::optional<ChosenSaveName> SaveName(HWND) override {
    m_script.asked.push_back("save as");
    if (m_script.saveNames.empty()) return std::nullopt;
    ChosenSaveName name = m_script.saveNames.front();
    m_script.saveNames.pop_front();
    return name;
  }
  bool DiscardChanges(HWND, bool forNew) override {
    m_script.asked.push_back(forNew ? "discard for new" : "discard");
    return m_script.discard;
  }
  SaveChangesAnswer AskSaveChanges(HWND, const std::string& fileName) override {
    m_script.asked.push_back("save changes to " + fileName);
    return m_script.atClose;
  }
  OpenAnswer AskConvert(HWND, Dialect) override {
    m_script.asked.push_back("convert");
    return OpenAnswer::Convert;
  }
  void Failed(HWND, const std::wstring& message) override { m_script.failures.push_back(message); }

 private:
  Script& m_script;
};

// The window without a sound device: everything else as the program starts it.
class SilentWindow : public COrvel_mfcDlg {
 public:
  SilentWindow() : COrvel_mfcDlg(GetModuleHandleW(nullptr)) {}

 protected:
  bool OpenSoundDevice() override { return true; }
};

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recent files go to the user's folder: a fresh one.
    _putenv_s("APPDATA", m_appData.Path().string().c_str());
    m_window = std::make_unique<SilentWindow>();
    m_window->SetQuestions(std::make_unique<ScriptedQuestions>(m_script));
    ASSERT_TRUE(m_window->Create());
    m_hwnd = m_window->GetSafeHwnd();
    m_editor = GetDlgItem(m_hwnd, res::IDC_SONG);
    ShowWindow(m_hwnd, SW_SHOW);
    Pump();
  }
  void TearDown() override {
    if (m_window && m_window->GetSafeHwnd() != nullptr) {
      m_script.atClose = SaveChangesAnswer::DontSave;
      m_window->DestroyWindow();
    }
    m_window.reset();
  }

  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (m_window->PreTranslateMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // A key pressed with the focus on control (the editor unless said), through the window's keys
  // first, as the program's loop hands it on.
  void Press(WORD key, bool control, bool shift = false, HWND focus = nullptr) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = control ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    MSG msg{focus != nullptr ? focus : m_editor, WM_KEYDOWN, key, 1, 0, {}};
    if (!m_window->PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    state[VK_CONTROL] = 0;
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
    Pump();
  }

  void Type(std::wstring_view text) {
    for (const wchar_t c : text) SendMessageW(m_editor, WM_CHAR, c, 1);
  }

  // A right click on the Play button, then the menu's items chosen by keys: the item's place
  // among the menu's items (separators are skipped), then, for a submenu, the place of its item.
  void ChooseFromMenu(int item, int subItem = -1) {
    std::vector<WPARAM> keys(static_cast<std::size_t>(item) + 1, VK_DOWN);
    if (subItem >= 0) {
      keys.push_back(VK_RIGHT);  // opens the submenu at its first item
      keys.insert(keys.end(), static_cast<std::size_t>(subItem), VK_DOWN);
    }
    keys.push_back(VK_RETURN);
    // Waiting in the queue for the menu's own loop.
    for (const WPARAM key : keys) PostMessageW(m_hwnd, WM_KEYDOWN, key, 1);
    HWND play = GetDlgItem(m_hwnd, res::IDC_PLAY);
    RECT r;
    GetClientRect(play, &r);
    const LPARAM middle = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    SendMessageW(play, WM_RBUTTONDOWN, MK_RBUTTON, middle);
    SendMessageW(play, WM_RBUTTONUP, 0, middle);
    Pump();
  }

  // Waits for the window's messages as the program's loop does, up to `ms` or until `done`
  // holds, asked after each message handed on; the wake-ups each of the window's timers gave are
  // counted in m_wakes. True when `done` came to hold.
  bool RunUntil(DWORD ms, const std::function<bool()>& done) {
    const DWORD until = GetTickCount() + ms;
    for (;;) {
      const auto left = static_cast<LONG>(until - GetTickCount());
      if (left <= 0) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && msg.hwnd == m_hwnd) ++m_wakes[msg.wParam];
        if (!m_window->PreTranslateMessage(msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        if (done && done()) return true;
      }
    }
  }
  void RunFor(DWORD ms) { RunUntil(ms, {}); }
  int Wakes(UINT_PTR timer) const {
    const auto found = m_wakes.find(timer);
    return found == m_wakes.end() ? 0 : found->second;
  }

  // The status line, found where it stands: along the bottom of the window.
  HWND StatusLine() const {
    RECT client;
    GetClientRect(m_hwnd, &client);
    return ChildWindowFromPointEx(m_hwnd, POINT{client.right / 2, client.bottom - 3},
                                  CWP_SKIPINVISIBLE);
  }

  std::wstring Caption() const { return WindowText(m_hwnd); }
  std::wstring Editor() const { return WindowText(m_editor); }

  TempDir m_folder;
  CurrentDirectory m_inFolder{m_folder.Path()};
  TempDir m_appData;
  Script m_script;
  std::unique_ptr<SilentWindow> m_window;
  HWND m_hwnd = nullptr;
  HWND m_editor = nullptr;
  std::map<UINT_PTR, int> m_wakes;
};

TEST_F(MainWindow, SaveAsAddsTheSuffixNamesTheFileInTheCaptionAndCtrlSSavesAgain) {
  const std::wstring caption = Caption();
  ShowText(m_editor, L"", true);
  Type(L"CDE");
  m_script.saveNames.push_back({m_folder.File("tune"), true});
  Press('S', true, true);  // Ctrl+Shift+S
  EXPECT_EQ(ReadAll(m_folder.File("tune.mml")), "CDE");
  EXPECT_EQ(Caption(), L"tune.mml - " + caption);
  Type(L"F");
  EXPECT_EQ(Caption(), L"tune.mml * - " + caption);
  Press('S', true);  // Ctrl+S: to the open file, asking nothing
  EXPECT_EQ(ReadAll(m_folder.File("tune.mml")), "CDEF");
  EXPECT_EQ(Caption(), L"tune.mml - " + caption);
  EXPECT_EQ(m_script.asked, std::vector<std::string>{"save as"});
}

TEST_F(MainWindow, CtrlOOpensCtrlNEmptiesAndTheRecentMenuOpensAgain) {
  m_folder.Write("a.mml", "L4 CDE\r\n");
  m_folder.Write("b.mml", "O5 G\r\n");
  m_script.openNames = {m_folder.File("a.mml"), m_folder.File("b.mml")};
  Press('O', true);
  EXPECT_EQ(Editor(), L"L4 CDE\r\n");
  Press('N', true);  // unchanged since opened: no question
  EXPECT_EQ(Editor(), L"");
  SendMessageW(m_editor, EM_UNDO, 0, 0);  // the new song is an edit the editor takes back
  EXPECT_EQ(Editor(), L"L4 CDE\r\n");
  m_script.discard = true;  // the text brought back is no file's now
  Press('O', true);
  EXPECT_EQ(Editor(), L"O5 G\r\n");
  ASSERT_EQ(m_window->Files().Recent().Paths().size(), 2u);
  // The recent files (the menu's sixth item), most recent first: a.mml is the second.
  ChooseFromMenu(5, 1);
  EXPECT_EQ(Editor(), L"L4 CDE\r\n");
  EXPECT_EQ(m_script.asked, (std::vector<std::string>{"open", "open", "discard"}));
}

TEST_F(MainWindow, ChangesAreAskedAboutBeforeTheyGo) {
  m_folder.Write("a.mml", "CDE");
  m_script.openNames = {m_folder.File("a.mml")};
  Type(L"typed");
  m_script.discard = false;
  Press('O', true);  // the user keeps the typed text
  Press('N', true);
  EXPECT_NE(Editor().find(L"typed"), std::wstring::npos);
  EXPECT_EQ(m_script.asked, (std::vector<std::string>{"open", "discard", "discard for new"}));
}

TEST_F(MainWindow, ChannelKeysAndTheChannelMenuMuteAndSolo) {
  Press('1', true);  // Ctrl+1
  EXPECT_TRUE(m_window->Core().Muted(0));
  Press('0', true, true);  // Ctrl+Shift+0: the tenth channel
  EXPECT_TRUE(m_window->Core().Soloed(9));
  Press('1', true);
  EXPECT_FALSE(m_window->Core().Muted(0));
  // The channel menu (the ninth item, after export and the editor's two toggles): channel 2's
  // mute is its third item.
  ChooseFromMenu(8, 2);
  EXPECT_TRUE(m_window->Core().Muted(1));
  EXPECT_FALSE(m_window->Core().Muted(0));
}

TEST_F(MainWindow, CtrlASelectsAllOfTheEditor) {
  ShowText(m_editor, L"L4\r\nCDE", false);
  SendMessageW(m_editor, EM_SETSEL, 2, 2);
  Press('A', true);
  DWORD from = 1;
  DWORD to = 0;
  SendMessageW(m_editor, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 7u);
  EXPECT_EQ(Editor(), L"L4\r\nCDE");  // no character typed
}

// The About box, seen as it comes up and closed with its OK button.
std::wstring g_boxCaption;
HHOOK g_boxHook = nullptr;
LRESULT CALLBACK OnBoxActivate(int code, WPARAM wParam, LPARAM lParam) {
  const auto box = reinterpret_cast<HWND>(wParam);
  wchar_t className[16] = {};
  GetClassNameW(box, className, 16);
  if (code == HCBT_ACTIVATE && g_boxCaption.empty() && std::wstring(className) == L"#32770" &&
      GetWindow(box, GW_OWNER) != nullptr) {
    g_boxCaption = WindowText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(g_boxHook, code, wParam, lParam);
}

TEST_F(MainWindow, TheMenusLastItemOpensTheAboutBox) {
  g_boxCaption.clear();
  g_boxHook = SetWindowsHookExW(WH_CBT, OnBoxActivate, nullptr, GetCurrentThreadId());
  ChooseFromMenu(10);
  UnhookWindowsHookEx(g_boxHook);
  EXPECT_EQ(g_boxCaption, ControlTextFromBytes(std::string_view(res::kAboutDialog.caption)));
  EXPECT_NE(m_window->GetSafeHwnd(), nullptr);  // the window stays
}

// A drop as the shell makes one: the files' names after a DROPFILES header.
HGLOBAL DropOf(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  list += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

TEST_F(MainWindow, ADroppedSongFileOpensAndOtherFilesAreLeft) {
  m_folder.Write("notes.txt", "not a song");
  m_folder.Write("song.MML", "T90 CEG\r\n");
  const std::wstring caption = Caption();
  const auto wide = [this](const char* name) {
    const std::string path = m_folder.File(name);
    return std::wstring(path.begin(), path.end());
  };
  SendMessageW(m_hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({wide("notes.txt")})), 0);
  EXPECT_NE(Editor(), L"not a song");
  SendMessageW(m_hwnd, WM_DROPFILES,
               reinterpret_cast<WPARAM>(DropOf({wide("notes.txt"), wide("song.MML")})), 0);
  EXPECT_EQ(Editor(), L"T90 CEG\r\n");
  EXPECT_EQ(Caption(), L"song.MML - " + caption);
}

TEST_F(MainWindow, ClosingAsksAboutTheOpenFilesChangesAndCancelStays) {
  m_folder.Write("a.mml", "CDE");
  m_script.openNames = {m_folder.File("a.mml")};
  Press('O', true);
  SendMessageW(m_editor, EM_SETSEL, 0, 0);
  Type(L"X");
  m_script.atClose = SaveChangesAnswer::Cancel;
  EXPECT_FALSE(m_window->DestroyWindow());
  EXPECT_NE(m_window->GetSafeHwnd(), nullptr);
  m_script.atClose = SaveChangesAnswer::Save;
  EXPECT_TRUE(m_window->DestroyWindow());
  EXPECT_EQ(ReadAll(m_folder.File("a.mml")), "XCDE");
  EXPECT_EQ(m_script.asked.back(), "save changes to a.mml");
}

// The status line, read where it stands: along the bottom of the window, below every control of
// the template.
TEST_F(MainWindow, TheStatusLineAlongTheBottomShowsTheCursorsPlace) {
  RECT client;
  GetClientRect(m_hwnd, &client);
  HWND status =
      ChildWindowFromPointEx(m_hwnd, POINT{client.right / 2, client.bottom - 3}, CWP_SKIPINVISIBLE);
  ASSERT_NE(status, nullptr);
  ASSERT_NE(status, m_hwnd);
  RECT statusRect;
  GetWindowRect(status, &statusRect);
  for (const int id : {res::IDC_PLAY, res::IDC_STOP, res::IDC_CLEAR, res::IDC_SONG}) {
    RECT control;
    GetWindowRect(GetDlgItem(m_hwnd, id), &control);
    EXPECT_GE(statusRect.top, control.bottom) << id;
  }
  ShowText(m_editor, L"L4\r\nCDE\r\nFG", false);
  SendMessageW(m_editor, EM_SETSEL, 0, 0);
  Press(VK_DOWN, false);
  Press(VK_END, false);
  EXPECT_EQ(WindowText(status), L"2:4");
  Press(VK_DOWN, false);
  Press(VK_HOME, false);
  EXPECT_EQ(WindowText(status), L"3:1");
}

// The colour of a pixel of a control as it is drawn now.
COLORREF PixelOf(HWND control, int x, int y) {
  UpdateWindow(control);
  HDC dc = GetDC(control);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(control, dc);
  return colour;
}

// A song that plays without a sound device still runs its clock: the note it is at lights its key
// on the strip (the first channel's red) and is marked under its letter in the editor.
TEST_F(MainWindow, APlayingNoteLightsItsKeyOnTheStripAndIsMarkedInTheEditor) {
  RECT stripPlace{217, 7, 218, 8};  // inside the strip's place in template 102
  MapDialogRect(m_hwnd, &stripPlace);
  HWND strip =
      ChildWindowFromPointEx(m_hwnd, POINT{stripPlace.left, stripPlace.top}, CWP_SKIPINVISIBLE);
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(strip, m_hwnd);
  // O4 C on the strip that starts at the A below it: the third white key, its mark's middle.
  const POINT cMark{2 * 18 + 3 + 6, 28 + 2 + 8};
  const COLORREF before = PixelOf(strip, cMark.x, cMark.y);
  constexpr COLORREF kFirstChannel = RGB(230, 49, 49);
  ASSERT_NE(before, kFirstChannel);

  ShowText(m_editor, L"T60 L1 O4 C", false);
  Press(VK_F5, false);
  for (int i = 0; i < 200 && m_window->PlayingNotes().empty(); ++i) {
    Sleep(20);
    Pump();
  }
  ASSERT_EQ(m_window->PlayingNotes().size(), 1u);
  EXPECT_EQ(m_window->PlayingNotes()[0].key, 3);
  EXPECT_EQ(PixelOf(strip, cMark.x, cMark.y), kFirstChannel);

  const LRESULT c = SendMessageW(m_editor, EM_POSFROMCHAR, 10, 0);
  HDC dc = GetDC(m_editor);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_editor, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(m_editor, dc);
  const int underC = static_cast<short>(HIWORD(c)) + metrics.tmHeight - 1;
  EXPECT_EQ(PixelOf(m_editor, static_cast<short>(LOWORD(c)) + 1, underC), kFirstChannel);

  Press(VK_F5, false, true);  // Shift+F5, Stop: the marks go
  // Well within the four seconds the note would sound on without Stop.
  for (int i = 0; i < 50 && !m_window->PlayingNotes().empty(); ++i) {
    Sleep(20);
    Pump();
  }
  EXPECT_TRUE(m_window->PlayingNotes().empty());
  EXPECT_EQ(PixelOf(strip, cMark.x, cMark.y), before);
}

// Nothing but the window's own wake-ups between Play and the end: each note of the song shows in
// its turn, a wake-up comes for each (not many more), and once the song has ended nothing wakes
// the window for the notes or the status line, which stands still.
TEST_F(MainWindow, TheWindowWakesByItselfForEachNoteAndSleepsOnceTheSongHasEnded) {
  ShowText(m_editor, L"T120 L8 O4 C D E F", false);  // four notes of a quarter second
  std::vector<int> keys;                             // the key shown, each time it changed
  std::vector<int> shown;
  m_wakes.clear();
  Press(VK_F5, false);
  const bool ended = RunUntil(5000, [&] {
    const std::vector<PlayingNote>& notes = m_window->PlayingNotes();
    if (notes.size() == 1 && (keys.empty() || keys.back() != notes[0].key))
      keys.push_back(notes[0].key);
    shown.push_back(static_cast<int>(notes.size()));
    return !keys.empty() && notes.empty();
  });
  ASSERT_TRUE(ended) << "the last note never went";
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1] - keys[0], 2);  // C to D
  EXPECT_EQ(keys[2] - keys[1], 2);  // D to E
  EXPECT_EQ(keys[3] - keys[2], 1);  // E to F
  const int noteWakes = Wakes(COrvel_mfcDlg::kNotesTimerId);
  EXPECT_GE(noteWakes, 4);  // D, E, F and the end came by the window's own wake-ups
  EXPECT_LE(noteWakes, 16) << "woken far more often than the notes change";

  const std::wstring atEnd = WindowText(StatusLine());
  m_wakes.clear();
  RunFor(1500);  // the status line's last second turns, then nothing more is due
  const std::wstring settled = WindowText(StatusLine());
  m_wakes.clear();
  RunFor(1200);
  EXPECT_EQ(Wakes(COrvel_mfcDlg::kNotesTimerId), 0);
  EXPECT_EQ(Wakes(COrvel_mfcDlg::kStatusTimerId), 0);
  EXPECT_EQ(WindowText(StatusLine()), settled);
  EXPECT_TRUE(m_window->PlayingNotes().empty());
  EXPECT_NE(atEnd, L"");
}

// The status line's time moves on while the song plays, by the window's own wake-ups, and stands
// still once Stop is pressed.
TEST_F(MainWindow, TheStatusLineMovesOnWhilePlayingAndStandsStillOnceStopped) {
  ShowText(m_editor, L"T240 L1 O4 C C C C", false);  // four seconds
  SendMessageW(m_editor, EM_SETSEL, 0, 0);
  HWND status = StatusLine();
  ASSERT_NE(status, nullptr);
  m_wakes.clear();
  Press(VK_F5, false);
  const std::wstring first = WindowText(status);
  EXPECT_EQ(first.rfind(L"0:00", 0), 0u) << ::testing::PrintToString(first);
  const bool movedOn = RunUntil(3000, [&] { return WindowText(status).rfind(L"0:01", 0) == 0; });
  EXPECT_TRUE(movedOn) << "the time stood at " << ::testing::PrintToString(first);
  EXPECT_GE(Wakes(COrvel_mfcDlg::kStatusTimerId), 1);

  Press(VK_F5, false, true);  // Shift+F5: Stop
  const std::wstring stopped = WindowText(status);
  EXPECT_EQ(stopped, L"1:1") << "stopped, the line shows the cursor's place alone";
  m_wakes.clear();
  RunFor(1500);
  EXPECT_EQ(WindowText(status), stopped);
  EXPECT_EQ(Wakes(COrvel_mfcDlg::kStatusTimerId), 0);
  EXPECT_EQ(Wakes(COrvel_mfcDlg::kNotesTimerId), 0);
}

// The checker's findings as a person sees them once they stop typing: the caption counts the
// warnings and a red wave runs under the letter no command takes.
TEST_F(MainWindow, ACheckedSongShowsItsWarningsUnderTheirPlaceAndInTheCaption) {
  const std::wstring caption = Caption();
  ShowText(m_editor, L"", true);
  Type(L"CDE X");
  for (int i = 0; i < 250 && m_window->MarkCount() == 0; ++i) {
    Sleep(20);
    Pump();
  }
  EXPECT_EQ(Caption(), L"* - " + caption + L" - \u8B66\u544A 1 \u4EF6");  // " - 警告 1 件"
  EXPECT_GT(m_window->MarkCount(), 0u);
  const LRESULT x = SendMessageW(m_editor, EM_POSFROMCHAR, 4, 0);
  HDC dc = GetDC(m_editor);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_editor, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(m_editor, dc);
  const int left = static_cast<short>(LOWORD(x));
  const int bottom = static_cast<short>(HIWORD(x)) + metrics.tmHeight - 1;
  const auto redUnder = [&](int from, int to) {
    int red = 0;
    for (int px = from; px < to; ++px) {
      for (int py = bottom - 2; py <= bottom; ++py) {
        if (PixelOf(m_editor, px, py) == RGB(0xD0, 0x20, 0x20)) ++red;
      }
    }
    return red;
  };
  EXPECT_GT(redUnder(left, left + metrics.tmAveCharWidth), 0);
  EXPECT_EQ(redUnder(1, left - metrics.tmAveCharWidth), 0);  // nothing under "CDE"
  // Mended, the mark and the count go.
  SendMessageW(m_editor, EM_SETSEL, 4, 5);
  Press(VK_DELETE, false);
  for (int i = 0; i < 250 && m_window->MarkCount() != 0; ++i) {
    Sleep(20);
    Pump();
  }
  EXPECT_EQ(Caption(), L"* - " + caption);
  EXPECT_EQ(m_window->MarkCount(), 0u);
}

// The export's answers: the options box's and the file dialog's, and the failures said.
struct ExportScript {
  std::deque<ExportChoice> options;
  std::deque<std::string> names;  // UTF-8, as the dialog's wide name arrives
  std::vector<std::wstring> failures;
};

class ScriptedExportQuestions : public ExportQuestions {
 public:
  explicit ScriptedExportQuestions(ExportScript& script) : m_script(script) {}
  std::optional<ExportChoice> Options(HWND, const ExportChoice&) override {
    if (m_script.options.empty()) return std::nullopt;
    ExportChoice choice = m_script.options.front();
    m_script.options.pop_front();
    return choice;
  }
  std::optional<Target> Name(HWND) override {
    if (m_script.names.empty()) return std::nullopt;
    Target target{m_script.names.front(), 0};
    m_script.names.pop_front();
    return target;
  }
  void Failed(HWND, const std::wstring& message) override { m_script.failures.push_back(message); }

 private:
  ExportScript& m_script;
};

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MainWindowExport : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    ASSERT_NE(m_window->Export(), nullptr);
    m_window->Export()->SetQuestions(std::make_unique<ScriptedExportQuestions>(m_exportScript));
    ShowText(m_editor, L"T240 L8 O4 CDEC:O3 V90 GGGG\r\n", false);
  }

  // The menu's third item, then the window's messages until the render has ended.
  bool ExportByTheMenu() {
    ChooseFromMenu(2);
    for (int i = 0; i < 3000 && m_window->Export()->Running(); ++i) {
      Sleep(10);
      Pump();
    }
    return !m_window->Export()->Running();
  }

  // What the core's export writes for the same song and channels heard.
  std::string DirectRender(std::uint16_t audible) {
    ExportJob job;
    job.song = BytesFromControlText(Editor()).str();
    job.channels = m_window->Core().Sequencer().m_channelCount;
    job.profileName = ".\\Orvel.ini";
    job.path = (m_folder.Path() / "direct.wav").string();
    job.audibleChannels = audible;
    ExportRun run;
    EXPECT_TRUE(run.Start(job, nullptr));
    EXPECT_EQ(run.Join().end, ExportEnd::Written);
    return FileBytes(m_folder.Path() / "direct.wav");
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ExportScript m_exportScript;
};

TEST_F(MainWindowExport, TheMenusExportWritesTheWavWithItsSuffixAndTheMuteAsChosen) {
  Press('2', true);  // Ctrl+2: the second channel muted
  ASSERT_TRUE(m_window->Core().Muted(1));
  ExportChoice everyChannel;
  ExportChoice asHeard;
  asHeard.applyMute = true;
  m_exportScript.options = {everyChannel, asHeard};
  m_exportScript.names = {(m_folder.Path() / "all").string(), (m_folder.Path() / "heard").string()};
  ASSERT_TRUE(ExportByTheMenu());
  ASSERT_TRUE(ExportByTheMenu());
  EXPECT_TRUE(m_exportScript.failures.empty());

  const std::string all = FileBytes(m_folder.Path() / "all.wav");
  const std::string heard = FileBytes(m_folder.Path() / "heard.wav");
  ASSERT_GT(all.size(), 44u);
  EXPECT_EQ(all.substr(0, 4), "RIFF");
  EXPECT_TRUE(all == DirectRender(0xFFFF));
  EXPECT_TRUE(heard == DirectRender(0xFFFD));
  EXPECT_FALSE(all == heard);
}

TEST_F(MainWindowExport, CancelInTheProgressBoxStopsTheRenderAndLeavesNoFile) {
  ShowText(m_editor, L"T240 L8 O4 [CDEC]\r\n", false);  // loops forever
  ExportChoice hour;
  hour.bySeconds = true;
  hour.seconds = 3600;
  m_exportScript.options = {hour};
  m_exportScript.names = {(m_folder.Path() / "long.wav").string()};
  ChooseFromMenu(2);
  ASSERT_TRUE(m_window->Export()->Running());
  // Not at once: the box comes up once the render has taken a while.
  EXPECT_EQ(m_window->Export()->ProgressBox(), nullptr);
  for (int i = 0; i < 500 && m_window->Export()->ProgressBox() == nullptr; ++i) {
    Sleep(10);
    Pump();
  }
  HWND box = m_window->Export()->ProgressBox();
  ASSERT_NE(box, nullptr) << "no progress box came up";
  EXPECT_FALSE(IsWindowEnabled(m_hwnd));  // the window waits while it shows
  // A click on its Cancel button.
  HWND cancel = GetDlgItem(box, IDCANCEL);
  RECT r;
  GetClientRect(cancel, &r);
  const LPARAM middle = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  SendMessageW(cancel, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  SendMessageW(cancel, WM_LBUTTONUP, 0, middle);
  for (int i = 0; i < 1000 && m_window->Export()->Running(); ++i) {
    Sleep(10);
    Pump();
  }
  EXPECT_FALSE(m_window->Export()->Running());
  EXPECT_EQ(m_window->Export()->ProgressBox(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(m_hwnd));
  EXPECT_TRUE(m_exportScript.failures.empty());  // a cancel says nothing
  // Nothing left: neither the file nor a temporary one beside it.
  for (const std::string& name : Entries()) EXPECT_EQ(name.find("long"), std::string::npos) << name;
}

TEST_F(MainWindowExport, AFailedExportSaysWhyInTheWindowsWords) {
  const std::string path = (m_folder.Path() / "missing" / "song").string();
  m_exportScript.options = {ExportChoice{}};
  m_exportScript.names = {path};
  ASSERT_TRUE(ExportByTheMenu());
  ASSERT_EQ(m_exportScript.failures.size(), 1u);
  std::wstring expected = ControlTextFromBytes(res::kExportFailedText);
  expected.replace(expected.find(L"%1"), 2, std::wstring(path.begin(), path.end()) + L".wav");
  expected.replace(expected.find(L"%2"), 2, ControlTextFromBytes(res::kExportReasonNoFolder));
  EXPECT_EQ(m_exportScript.failures[0], expected);
  EXPECT_TRUE(IsWindowEnabled(m_hwnd));
}

RECT RectIn(HWND window, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The menu's toggles: line numbers widen the editor's margin, the findings list takes the
// editor's lower part and a double click on an entry goes to its place, 追従 is on; the window
// grows with its editor; the next run comes back with all of it.
TEST_F(MainWindow, TheViewsTogglesTheGrowingEditorAndTheNextRunKeepingThem) {
  ASSERT_NE(m_window->View(), nullptr);
  const int ownMargin = LOWORD(SendMessageW(m_editor, EM_GETMARGINS, 0, 0));
  ChooseFromMenu(6);  // line numbers
  EXPECT_TRUE(m_window->View()->Numbers().Shown());
  EXPECT_GT(LOWORD(SendMessageW(m_editor, EM_GETMARGINS, 0, 0)), ownMargin + 8);

  const RECT editorAlone = RectIn(m_hwnd, m_editor);
  ChooseFromMenu(7);  // the findings list
  const HWND list = m_window->View()->Findings().Handle();
  ASSERT_TRUE(IsWindowVisible(list));
  const RECT editorAbove = RectIn(m_hwnd, m_editor);
  const RECT listBelow = RectIn(m_hwnd, list);
  EXPECT_LT(editorAbove.bottom, editorAlone.bottom);
  EXPECT_EQ(listBelow.top, editorAbove.bottom);
  EXPECT_EQ(listBelow.bottom, editorAlone.bottom);

  ShowText(m_editor, L"CDE\r\nT C", true);  // a tempo without its number on line 2
  for (int i = 0; i < 250 && m_window->View()->Findings().Count() == 0; ++i) {
    Sleep(20);
    Pump();
  }
  ASSERT_EQ(m_window->View()->Findings().Count(), m_window->MarkCount());
  ASSERT_GT(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  std::wstring first(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, 0, 0)), L'\0');
  SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first.data()));
  EXPECT_EQ(first.rfind(L"2:1  ", 0), 0u) << "line:column first";
  SendMessageW(m_editor, EM_SETSEL, 0, 0);
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  const LPARAM inItem = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, inItem);
  SendMessageW(list, WM_LBUTTONUP, 0, inItem);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, inItem);
  SendMessageW(list, WM_LBUTTONUP, 0, inItem);
  Pump();
  DWORD from = 0, to = 0;
  SendMessageW(m_editor, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 5u) << "the cursor is not on the T";
  EXPECT_EQ(to, 5u);
  EXPECT_EQ(GetFocus(), m_editor);

  ChooseFromMenu(9);  // 追従
  EXPECT_TRUE(m_window->View()->Following());

  // Wider and taller: the editor and its list take it, Play keeps its size below them.
  const RECT play = RectIn(m_hwnd, GetDlgItem(m_hwnd, res::IDC_PLAY));
  RECT window;
  GetWindowRect(m_hwnd, &window);
  SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left + 100,
               window.bottom - window.top + 60, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  const RECT grownEditor = RectIn(m_hwnd, m_editor);
  const RECT grownPlay = RectIn(m_hwnd, GetDlgItem(m_hwnd, res::IDC_PLAY));
  EXPECT_EQ(grownEditor.right - grownEditor.left, editorAbove.right - editorAbove.left + 50);
  EXPECT_EQ(RectIn(m_hwnd, list).bottom, editorAlone.bottom + 60);
  EXPECT_EQ(grownPlay.top, play.top + 60);
  EXPECT_EQ(grownPlay.right - grownPlay.left, play.right - play.left);
  // Never smaller than start-up made it.
  SetWindowPos(m_hwnd, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  RECT least;
  GetWindowRect(m_hwnd, &least);
  EXPECT_EQ(least.right - least.left, window.right - window.left);
  EXPECT_EQ(least.bottom - least.top, window.bottom - window.top);
  SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left + 100,
               window.bottom - window.top + 60, SWP_NOMOVE | SWP_NOZORDER);
  Pump();

  RECT client;
  GetClientRect(m_hwnd, &client);
  m_script.atClose = SaveChangesAnswer::DontSave;
  ASSERT_TRUE(m_window->DestroyWindow());
  Pump();
  auto next = std::make_unique<SilentWindow>();
  ASSERT_TRUE(next->Create());
  ASSERT_NE(next->View(), nullptr);
  EXPECT_TRUE(next->View()->Numbers().Shown());
  EXPECT_TRUE(next->View()->Findings().Shown());
  EXPECT_TRUE(next->View()->Following());
  RECT nextClient;
  GetClientRect(next->GetSafeHwnd(), &nextClient);
  EXPECT_EQ(nextClient.right, client.right);
  EXPECT_EQ(nextClient.bottom, client.bottom);
  next->DestroyWindow();
}

// A maximised window comes back maximised, and goes back to the size it had before.
TEST_F(MainWindow, AMaximisedWindowIsMaximisedAgainNextRunAndKeepsItsSizeToGoBackTo) {
  RECT normal;
  GetClientRect(m_hwnd, &normal);
  RECT editor;
  GetWindowRect(m_editor, &editor);
  ShowWindow(m_hwnd, SW_MAXIMIZE);
  Pump();
  ASSERT_TRUE(IsZoomed(m_hwnd));
  RECT maximised;
  GetClientRect(m_hwnd, &maximised);
  RECT grown;
  GetWindowRect(m_editor, &grown);
  // The editor takes its half of the width gained, and all of the height.
  EXPECT_EQ(grown.right - grown.left - (editor.right - editor.left),
            (maximised.right - normal.right) / 2);
  EXPECT_EQ(grown.bottom - grown.top - (editor.bottom - editor.top),
            maximised.bottom - normal.bottom);
  ASSERT_TRUE(m_window->DestroyWindow());
  Pump();
  auto next = std::make_unique<SilentWindow>();
  ASSERT_TRUE(next->Create());
  EXPECT_TRUE(IsZoomed(next->GetSafeHwnd()));
  ShowWindow(next->GetSafeHwnd(), SW_RESTORE);
  RECT restored;
  GetClientRect(next->GetSafeHwnd(), &restored);
  EXPECT_EQ(restored.right, normal.right);
  EXPECT_EQ(restored.bottom, normal.bottom);
  next->DestroyWindow();
}

}  // namespace
