#pragma once
// The main window's view beyond the template: its growing layout, the line numbers, the findings
// list and following the playing note, with the right-click menu's toggles for them; the size and
// the toggles kept in the user's config for the next run, as the Linux window keeps them.
#include <memory>
#include <string>

#include "app/win32/FindingsList.h"
#include "app/win32/FollowView.h"
#include "app/win32/GrowingWindow.h"
#include "app/win32/LineNumbers.h"
#include "convert/ConversionNote.h"
#include "platform/win32/WinTypes.h"

class DialogCore;
class SongMarks;

namespace command {
inline constexpr int kLineNumbers = 0x900A;
inline constexpr int kFindingsList = 0x900B;
inline constexpr int kFollow = 0x900C;
}  // namespace command

class WindowView {
 public:
  // At start-up, once the status line is made; the kept size and toggles are applied.
  WindowView(HWND dialog, HINSTANCE instance, HWND editor, HWND statusLine);

  // The window's messages that are the view's (its size, the list's clicks); true when handled.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The toggles for the right-click menu: the editor's two, and following.
  void AddEditorToggles(HMENU menu) const;
  void AddFollowToggle(HMENU menu) const;
  // A menu command of the view; true when it was one.
  bool OnCommand(UINT id);

  void TextChanged() { m_lineNumbers.TextChanged(); }
  // The checker's findings, once it has checked.
  void Checked(const SongMarks& marks);
  // A file was opened: what its conversion left out, listed (and the list shown) when anything.
  void Opened(const std::wstring& source, const ConversionReport& report);
  // The window's refresh while playing, while the editor shows the song that plays.
  void Follow(DialogCore& core) { m_follow.Follow(m_editor, core); }

  void SetLineNumbersShown(bool shown);
  void SetFindingsListShown(bool shown);
  const LineNumbers& Numbers() const { return m_lineNumbers; }
  const FindingsList& Findings() const { return m_findings; }
  FindingsList& Findings() { return m_findings; }
  bool Following() const { return m_follow.On(); }

  // Closing: the size and toggles written for the next run.
  void Keep() const;

 private:
  HWND m_editor;
  GrowingWindow m_growth;
  LineNumbers m_lineNumbers;
  FindingsList m_findings;
  FollowView m_follow;
};
