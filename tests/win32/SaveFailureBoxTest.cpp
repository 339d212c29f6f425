// The question closing asks when a file could not be saved, answered as a person would: Escape
// and Enter go back to the window, only the close-anyway button closes without saving.
#include "res/StringTable.h"
#include "tests/support/DialogCoreTestAccess.h"

#include "app/win32/SaveFailureBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/win32/ControlText.h"
#include "app/win32/EditControl.h"
#include "tests/support/TempDir.h"

namespace {

enum class Answer { Escape, Enter, CloseAnyway, Overwrite, DontSave, Button };

struct Seen {
  bool shown = false;
  std::wstring caption;
  std::vector<std::wstring> texts;  // every control's, in template order
  std::wstring focused;
};

// What the person does once the box is up, and what they saw.
Answer g_answer = Answer::Escape;
std::wstring g_button;  // Answer::Button: the text of the button pressed
Seen g_seen;
HHOOK g_hook = nullptr;

BOOL CALLBACK NoteControl(HWND control, LPARAM) {
  g_seen.texts.push_back(WindowText(control));
  return TRUE;
}

LRESULT CALLBACK OnActivate(int code, WPARAM wParam, LPARAM lParam) {
  const auto box = reinterpret_cast<HWND>(wParam);
  // The box, the first time it comes up; not whatever the system activates once it is gone.
  wchar_t className[16] = {};
  GetClassNameW(box, className, 16);
  if (code == HCBT_ACTIVATE && !g_seen.shown && std::wstring(className) == L"#32770") {
    g_seen.shown = true;
    g_seen.caption = WindowText(box);
    EnumChildWindows(box, NoteControl, 0);
    switch (g_answer) {
      case Answer::Escape:
        PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
        break;
      case Answer::Enter:
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
        break;
      case Answer::CloseAnyway:
      case Answer::Overwrite:
      case Answer::DontSave:
      case Answer::Button: {
        // The button whose text is that answer.
        const std::wstring text =
            g_answer == Answer::Button
                ? g_button
                : ControlTextFromBytes(g_answer == Answer::CloseAnyway
                                           ? res::kSaveFailureCloseAnyway
                                       : g_answer == Answer::Overwrite ? res::kSongChangedOverwrite
                                                                       : res::kSongChangedDontSave);
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
          if (WindowText(child) == text) PostMessageW(child, BM_CLICK, 0, 0);
        }
        break;
      }
    }
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

template <typename Question>
bool AskWith(Answer answer, const Question& question) {
  g_answer = answer;
  g_seen = {};
  g_hook = SetWindowsHookExW(WH_CBT, OnActivate, nullptr, GetCurrentThreadId());
  const bool goesOn = question();
  UnhookWindowsHookEx(g_hook);
  return goesOn;
}

bool Ask(Answer answer, const std::vector<SaveFailure>& failures) {
  return AskWith(answer, [&] { return AskCloseWithoutSaving(nullptr, failures); });
}

TEST(SaveFailureBox, OnlyTheCloseAnywayButtonCloses) {
  const std::vector<SaveFailure> failures{{"Orvel.mml", ERROR_ACCESS_DENIED}};
  const struct {
    Answer answer;
    bool closes;
  } cases[] = {{Answer::Escape, false}, {Answer::Enter, false}, {Answer::CloseAnyway, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(Ask(c.answer, failures), c.closes) << static_cast<int>(c.answer);
    EXPECT_EQ(g_seen.caption, ControlTextFromBytes(res::kSaveFailureCaption));
  }
}

TEST(SaveFailureBox, NamesEveryFileByItsFullPathWithTheReason) {
  ASSERT_FALSE(
      Ask(Answer::Escape, {{".\\Orvel.ini", ERROR_DISK_FULL}, {"Orvel.mml", ERROR_ACCESS_DENIED}}));
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, folder), 0u);
  std::wstring base = folder;
  if (base.back() != L'\\') base += L'\\';
  std::wstring all;
  for (const std::wstring& text : g_seen.texts) all += text + L"\n";
  for (const wchar_t* file : {L"Orvel.ini", L"Orvel.mml"})
    EXPECT_NE(all.find(base + file + L": "), std::wstring::npos) << file;
  EXPECT_NE(all.find(ControlTextFromBytes(res::kSaveFailureLead)), std::wstring::npos);
  EXPECT_NE(all.find(ControlTextFromBytes(res::kSaveFailureAdvice)), std::wstring::npos);
  EXPECT_NE(all.find(ControlTextFromBytes(res::kSaveFailureGoBack)), std::wstring::npos);
}

TEST(SaveFailureBox, ASongFileKeptBecauseItWasNotReadIsSaidSo) {
  ASSERT_FALSE(Ask(Answer::Escape, {{"Orvel.mml", ERROR_SHARING_VIOLATION, true}}));
  std::wstring all;
  for (const std::wstring& text : g_seen.texts) all += text + L"\n";
  EXPECT_NE(all.find(L": " + ControlTextFromBytes(res::kSongNotReadNote) + L" ("),
            std::wstring::npos);
}

// A song file that appeared since the window read it (another copy saved one): closing asks,
// and only 上書き and 保存しない go on, each as it says.
TEST(ChangedSongBox, AsksAndEachAnswerReachesTheCore) {
  const struct {
    Answer answer;
    bool closes;
    bool songWritten;
  } cases[] = {{Answer::Escape, false, false},
               {Answer::Enter, false, false},
               {Answer::Overwrite, true, true},
               {Answer::DontSave, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    TempDir dir;
    const CurrentDirectory here(dir.Path());
    { std::ofstream("Orvel.mml", std::ios::binary) << "theirs"; }
    DialogCore core;
    DialogCoreTestAccess::Song(core) = "mine";
    ASSERT_TRUE(core.SongFileChangedOnDisk());
    EXPECT_EQ(
        AskWith(c.answer, [&] { return core.AnswerChangedSongFile(AskChangedSongBox(nullptr)); }),
        c.closes);
    ASSERT_TRUE(g_seen.shown);
    EXPECT_EQ(g_seen.caption, ControlTextFromBytes(res::kSongChangedCaption));
    std::wstring all;
    for (const std::wstring& text : g_seen.texts) all += text + L"\n";
    for (const std::string_view button :
         {res::kSongChangedOverwrite, res::kSongChangedDontSave, res::kSaveFailureGoBack})
      EXPECT_NE(all.find(ControlTextFromBytes(button)), std::wstring::npos);
    EXPECT_NE(all.find(L"Orvel.mml"), std::wstring::npos);
    if (!c.closes) continue;
    core.SaveSettings();
    std::ifstream file("Orvel.mml", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(content, c.songWritten ? "mine" : "theirs");
  }
}

// Closing with changes to the open file asks with the window's own three buttons.
TEST(SaveChangesBox, EachButtonIsItsAnswerAndEscapeStays) {
  const struct {
    Answer answer;
    std::string_view button;
    SaveChangesAnswer expected;
  } cases[] = {{Answer::Button, res::kSaveButton, SaveChangesAnswer::Save},
               {Answer::Button, res::kDontSaveButton, SaveChangesAnswer::DontSave},
               {Answer::Escape, {}, SaveChangesAnswer::Cancel}};
  for (const auto& c : cases) {
    g_button = ControlTextFromBytes(c.button);
    SaveChangesAnswer got = SaveChangesAnswer::Cancel;
    AskWith(c.answer, [&] {
      got = AskSaveChangesBox(nullptr, L"tune.mml");
      return true;
    });
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.answer);
    ASSERT_TRUE(g_seen.shown);
    std::wstring all;
    for (const std::wstring& text : g_seen.texts) all += text + L"\n";
    EXPECT_NE(all.find(L"tune.mml"), std::wstring::npos);
    for (const std::string_view button :
         {res::kSaveButton, res::kDontSaveButton, res::kCancelButton})
      EXPECT_NE(all.find(ControlTextFromBytes(button)), std::wstring::npos);
  }
}

}  // namespace
