// The window's hooks on a control's messages: a chain in front of the control's own procedure,
// on a real edit control.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/win32/ControlHooks.h"

namespace {

// What a hook saw, in order: its name per message of interest.
struct Seen {
  std::vector<std::string> calls;
};

struct Named {
  Seen* seen;
  std::string name;
  bool swallow = false;  // answers WM_GETTEXTLENGTH itself instead of passing it on
};

LRESULT Noting(HWND, UINT message, WPARAM wParam, LPARAM lParam, void* owner,
               const control_hooks::Next& next) {
  auto* named = static_cast<Named*>(owner);
  if (message == WM_GETTEXTLENGTH || message == WM_NCDESTROY)
    named->seen->calls.push_back(named->name + (message == WM_NCDESTROY ? ":gone" : ""));
  if (message == WM_GETTEXTLENGTH && named->swallow) return 1000;
  return next(message, wParam, lParam);
}

class ControlHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    m_edit = CreateWindowExW(0, L"EDIT", L"abc", WS_POPUP | ES_MULTILINE, 0, 0, 100, 100, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_edit, nullptr);
    m_own = GetWindowLongPtrW(m_edit, GWLP_WNDPROC);
  }
  void TearDown() override {
    if (m_edit != nullptr && IsWindow(m_edit)) DestroyWindow(m_edit);
  }
  LRESULT Length() const { return SendMessageW(m_edit, WM_GETTEXTLENGTH, 0, 0); }

  HWND m_edit = nullptr;
  LONG_PTR m_own = 0;
  Seen m_seen;
};

TEST_F(ControlHooks, TheLastAddedSeesAMessageFirstAndTheControlAnswersAtTheEnd) {
  Named under{&m_seen, "under"}, over{&m_seen, "over"};
  control_hooks::Add(m_edit, Noting, &under);
  control_hooks::Add(m_edit, Noting, &over);
  EXPECT_EQ(Length(), 3);  // the edit control's own answer, through both
  EXPECT_EQ(m_seen.calls, (std::vector<std::string>{"over", "under"}));
  control_hooks::Remove(m_edit, Noting, &over);
  control_hooks::Remove(m_edit, Noting, &under);
}

TEST_F(ControlHooks, AHookThatAnswersItselfStopsTheMessage) {
  Named under{&m_seen, "under"}, over{&m_seen, "over", true};
  control_hooks::Add(m_edit, Noting, &under);
  control_hooks::Add(m_edit, Noting, &over);
  EXPECT_EQ(Length(), 1000);
  EXPECT_EQ(m_seen.calls, (std::vector<std::string>{"over"}));
  control_hooks::Remove(m_edit, Noting, &over);
  control_hooks::Remove(m_edit, Noting, &under);
}

TEST_F(ControlHooks, RemovedHooksLeaveTheControlsOwnProcedure) {
  Named first{&m_seen, "first"}, second{&m_seen, "second"};
  control_hooks::Add(m_edit, Noting, &first);
  control_hooks::Add(m_edit, Noting, &second);
  EXPECT_NE(GetWindowLongPtrW(m_edit, GWLP_WNDPROC), m_own);
  // Removed out of order: the one left still sees messages.
  control_hooks::Remove(m_edit, Noting, &first);
  EXPECT_EQ(Length(), 3);
  EXPECT_EQ(m_seen.calls, (std::vector<std::string>{"second"}));
  control_hooks::Remove(m_edit, Noting, &second);
  EXPECT_EQ(GetWindowLongPtrW(m_edit, GWLP_WNDPROC), m_own);
  EXPECT_EQ(Length(), 3);
  EXPECT_EQ(m_seen.calls.size(), 1u);
}

TEST_F(ControlHooks, EveryHookSeesTheControlGoAndTheChainGoesWithIt) {
  Named under{&m_seen, "under"}, over{&m_seen, "over"};
  control_hooks::Add(m_edit, Noting, &under);
  control_hooks::Add(m_edit, Noting, &over);
  ASSERT_TRUE(DestroyWindow(m_edit));
  EXPECT_EQ(m_seen.calls, (std::vector<std::string>{"over:gone", "under:gone"}));
  // Removing after the control went does nothing; a new control of the same handle value, if
  // the system reuses it, starts with no chain.
  control_hooks::Remove(m_edit, Noting, &under);
  m_edit = nullptr;
}

}  // namespace
