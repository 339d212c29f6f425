// The native window's parts that need no person at the keyboard: the texts between the code page
// 932 strings and the Unicode controls (through the real edit control of template 102), Clear's
// undoable replacement, and the keys that press Play and Stop from the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/CommandKeys.h"
#include "app/win32/ControlText.h"
#include "app/win32/EditControl.h"
#include "res/Resource.h"

namespace {

struct TextCase {
  ByteString bytes;    // as the song string holds them
  std::wstring shown;  // as the edit control holds them
};

// "ソ表能" have 0x5C trail bytes; "～" is 0x81 0x60; "ド" 0x83 0x68.
const TextCase kTexts[] = {
    {"", L""},
    {"CDE", L"CDE"},
    {"L4\r\nC\r\n", L"L4\r\nC\r\n"},
    {"\r\n\r\n", L"\r\n\r\n"},
    {"\x83\x5C\x95\x5C\x94\x5C\r\n\x83\x68\x81\x60", L"\u30BD\u8868\u80FD\r\n\u30C9\uFF5E"},
};

TEST(NativeWindowText, BytesAndControlTextConvertBothWays) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(ControlTextFromBytes(c.bytes), c.shown) << c.bytes;
    EXPECT_EQ(BytesFromControlText(c.shown), c.bytes) << c.bytes;
  }
}

// A line break in any form (from a song file written elsewhere, or typed) shows as one break and
// is stored as CR LF, as the Linux build stores the same text in its editor.
TEST(NativeWindowText, EveryLineBreakShowsAndIsStoredAsCrLf) {
  const struct {
    std::string_view any;
    std::wstring shown;
  } cases[] = {
      {"a\nb", L"a\r\nb"},       {"a\rb", L"a\r\nb"}, {"a\r\r\nb", L"a\r\n\r\nb"},
      {"a\n\rb", L"a\r\n\r\nb"}, {"\n", L"\r\n"},
  };
  for (const auto& c : cases) {
    const std::wstring typed(c.any.begin(), c.any.end());
    EXPECT_EQ(ControlTextFromBytes(c.any), c.shown) << c.any;
    EXPECT_EQ(BytesFromControlText(typed), BytesFromControlText(c.shown)) << c.any;
    EXPECT_EQ(ControlTextFromBytes(BytesFromControlText(typed)), c.shown) << c.any;
  }
}

// The main dialog's template with nothing of the program behind it: a dialog procedure that
// notes the commands it gets.
class MainTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(res::IDD_ORVEL_MFC_DIALOG),
                           nullptr, Proc, reinterpret_cast<LPARAM>(&m_commands));
    ASSERT_NE(m_window, nullptr) << GetLastError();
    m_editor = GetDlgItem(m_window, res::IDC_SONG);
    ASSERT_NE(m_editor, nullptr);
  }
  void TearDown() override {
    if (m_window != nullptr) DestroyWindow(m_window);
  }

  static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      return TRUE;
    }
    if (message == WM_COMMAND) {
      auto* commands = reinterpret_cast<std::vector<int>*>(GetWindowLongPtrW(window, DWLP_USER));
      if (commands != nullptr) commands->push_back(LOWORD(wParam));
      return TRUE;
    }
    return FALSE;
  }

  // A key as the system queues it for the focused control, through the window's keys.
  bool PressKey(WORD key, bool shift) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    MSG msg{m_editor, WM_KEYDOWN, key, 1, 0, {}};
    const bool translated = m_keys.Translate(m_window, msg);
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
    return translated;
  }

  std::vector<int> m_commands;
  HWND m_window = nullptr;
  HWND m_editor = nullptr;
  CommandKeys m_keys;
};

TEST_F(MainTemplate, TheEditorGivesBackTheSongsBytes) {
  for (const TextCase& c : kTexts) {
    ShowText(m_editor, ControlTextFromBytes(c.bytes), false);
    EXPECT_EQ(BytesFromControlText(WindowText(m_editor)), c.bytes) << c.bytes;
  }
}

// Bytes the system's converter alone would change: pairs that are no character (0x81 0x3E read
// as "・"), the NEC and IBM duplicates (0x87 0x90 read as the "≒" of 0x81 0xE0, 0xED 0x40 as
// 0xFA 0x5C), a lead byte at the end, bytes outside every character. Each must come back from
// the editor as it went in.
const ByteString kOddBytes[] = {
    "\x81\x3E", "\x87\x90", "\xED\x40", "\xEE\xEF",     "\x81\x7F", "\x81\xFD",
    "A\x81",    "\x80",     "\xA0",     "\xFD",         "\xFF",     "\x85\x40",
    "\xEB\x40", "\xF0\x40", "\xFC\x4B", "\x83\x5C\x81", "\xB1\xDF",
};

TEST_F(MainTemplate, BytesThatAreNoCharacterComeBackFromTheEditor) {
  for (const ByteString& bytes : kOddBytes) {
    ShowText(m_editor, ControlTextFromBytes(bytes), false);
    EXPECT_EQ(BytesFromControlText(WindowText(m_editor)), bytes) << bytes;
  }
}

// Every pair of bytes but NUL (which ends a control's text) and the line breaks (stored as
// CR LF): each alone through the conversion, and all in one text through the editor, a line for
// each first byte and a space (never a trail byte) after each pair.
TEST_F(MainTemplate, EveryBytePairComesBackFromTheEditor) {
  const auto usable = [](int byte) { return byte != 0 && byte != '\r' && byte != '\n'; };
  int pairs = 0;
  std::string text;
  for (int first = 1; first < 256; ++first) {
    if (!usable(first)) continue;
    for (int second = 1; second < 256; ++second) {
      if (!usable(second)) continue;
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(BytesFromControlText(ControlTextFromBytes(pair)), ByteString(pair))
          << std::hex << first << " " << second;
      text += pair + " ";
      ++pairs;
    }
    text += "\r\n";
  }
  EXPECT_EQ(pairs, 253 * 253);
  ShowText(m_editor, ControlTextFromBytes(text), false);
  const ByteString back = BytesFromControlText(WindowText(m_editor));
  EXPECT_EQ(back.size(), text.size());
  // Pair by pair, so that a failure names the pair.
  for (std::size_t at = 0; at + 3 <= text.size() && at + 3 <= back.size();) {
    if (text[at] == '\r') {
      at += 2;
      continue;
    }
    ASSERT_EQ(back.view().substr(at, 3), std::string_view(text).substr(at, 3)) << "at " << at;
    at += 3;
  }
}

TEST_F(MainTemplate, AnUndoableReplacementIsTakenBackByUndo) {
  ShowText(m_editor, L"L4\r\nCDE\r\n", false);
  EXPECT_FALSE(SendMessageW(m_editor, EM_CANUNDO, 0, 0));  // start-up's text is no edit
  ShowText(m_editor, L"", true);                           // Clear
  EXPECT_EQ(WindowText(m_editor), L"");
  ASSERT_TRUE(SendMessageW(m_editor, EM_CANUNDO, 0, 0));
  SendMessageW(m_editor, EM_UNDO, 0, 0);
  EXPECT_EQ(WindowText(m_editor), L"L4\r\nCDE\r\n");
}

TEST_F(MainTemplate, TheSameTextAgainKeepsTheUndoStep) {
  ShowText(m_editor, L"CDE", false);
  ShowText(m_editor, L"", true);
  ShowText(m_editor, L"", true);
  SendMessageW(m_editor, EM_UNDO, 0, 0);
  EXPECT_EQ(WindowText(m_editor), L"CDE");
}

TEST_F(MainTemplate, F5PressesPlayAndShiftF5StopFromTheEditor) {
  EXPECT_TRUE(PressKey(VK_F5, false));
  EXPECT_TRUE(PressKey(VK_F5, true));
  EXPECT_FALSE(PressKey(VK_F9, false));  // no command of the window
  EXPECT_EQ(m_commands, (std::vector<int>{res::IDC_PLAY, res::IDC_STOP}));
}

TEST_F(MainTemplate, KeysForAnotherWindowAreLeftAlone) {
  MSG msg{GetDesktopWindow(), WM_KEYDOWN, VK_F5, 1, 0, {}};
  EXPECT_FALSE(m_keys.Translate(m_window, msg));
  EXPECT_TRUE(m_commands.empty());
}

}  // namespace
