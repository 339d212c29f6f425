#include "app/win32/WindowView.h"

#include <string_view>

#include "app/core/UserConfig.h"
#include "app/win32/SongMarks.h"
#include "platform/codepage/CodePage932.h"
#include "res/StringTable.h"

namespace {

void AddToggle(HMENU menu, int id, std::string_view text, bool checked) {
  const std::u16string wide = DecodeCp932(text);
  AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(id),
              std::wstring(wide.begin(), wide.end()).c_str());
}

}  // namespace

WindowView::WindowView(HWND dialog, HINSTANCE instance, HWND editor, HWND statusLine)
    : m_editor(editor),
      m_growth(dialog, statusLine),
      m_lineNumbers(editor),
      m_findings(dialog, instance, editor) {
  const WindowConfig config = LoadWindowConfig();
  m_growth.Restore(config);
  SetLineNumbersShown(config.lineNumbers);
  SetFindingsListShown(config.diagnosticsList);
  m_follow.SetOn(config.follow);
}

bool WindowView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      m_growth.Apply();
      return true;
    case WM_GETMINMAXINFO:
      m_growth.LimitTracking(lParam);
      return true;
    case WM_COMMAND:
      return m_findings.OnCommand(wParam, lParam);
    default:
      return false;
  }
}

void WindowView::AddEditorToggles(HMENU menu) const {
  AddToggle(menu, command::kLineNumbers, res::kLineNumbersToggle, m_lineNumbers.Shown());
  AddToggle(menu, command::kFindingsList, res::kDiagnosticsListToggle, m_findings.Shown());
}

void WindowView::AddFollowToggle(HMENU menu) const {
  AddToggle(menu, command::kFollow, res::kFollowCommand, m_follow.On());
}

bool WindowView::OnCommand(UINT id) {
  switch (static_cast<int>(id)) {
    case command::kLineNumbers:
      SetLineNumbersShown(!m_lineNumbers.Shown());
      return true;
    case command::kFindingsList:
      SetFindingsListShown(!m_findings.Shown());
      return true;
    case command::kFollow:
      m_follow.SetOn(!m_follow.On());
      return true;
    default:
      return false;
  }
}

void WindowView::SetLineNumbersShown(bool shown) { m_lineNumbers.SetShown(shown); }

void WindowView::SetFindingsListShown(bool shown) {
  m_findings.SetShown(shown);
  m_growth.SetBelowEditor(shown ? m_findings.Handle() : nullptr, m_findings.Height());
}

void WindowView::Checked(const SongMarks& marks) {
  m_findings.ShowFindings(marks.CheckedText(), marks.Diagnostics());
}

void WindowView::Opened(const std::wstring& source, const ConversionReport& report) {
  m_findings.ShowConversionReport(source, report);
  if (!report.empty()) SetFindingsListShown(true);
}

void WindowView::Keep() const {
  WindowConfig config;
  m_growth.Keep(config);
  config.lineNumbers = m_lineNumbers.Shown();
  config.diagnosticsList = m_findings.Shown();
  config.follow = m_follow.On();
  SaveWindowConfig(config);
}
