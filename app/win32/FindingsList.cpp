#include "app/core/EditorView.h"

#include "app/win32/FindingsList.h"

#include <algorithm>

#include "app/win32/ControlText.h"

FindingsList::FindingsList(HWND dialog, HINSTANCE instance, HWND editor) : m_editor(editor) {
  m_list =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                      WS_CHILD | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0,
                      0, 0, dialog, reinterpret_cast<HMENU>(kControlId), instance, nullptr);
  SendMessageW(m_list, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  // Below the editor in the tab order, not after the status line.
  SetWindowPos(m_list, editor, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FindingsList::SetShown(bool shown) {
  m_shown = shown;
  ShowWindow(m_list, shown ? SW_SHOWNA : SW_HIDE);
}

int FindingsList::Height() const {
  const auto line = static_cast<int>(SendMessageW(m_list, LB_GETITEMHEIGHT, 0, 0));
  return std::max(line, 1) * 5 + 6;
}

void FindingsList::ShowConversionReport(const std::wstring& source,
                                        const ConversionReport& report) {
  m_reportSource = source;
  m_report = report;
  Refill();
}

void FindingsList::ShowFindings(std::string_view checked,
                                const std::vector<SongDiagnostic>& diagnostics) {
  m_checked = std::string(checked);
  m_diagnostics = diagnostics;
  Refill();
}

void FindingsList::Refill() {
  SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
  m_places.clear();
  const std::vector<int> places = PlacesOfBytes(m_checked);
  int widest = 0;
  HDC dc = GetDC(m_list);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_list, WM_GETFONT, 0, 0)));
  for (const FindingEntry& entry : FindingEntries(m_report, m_checked, m_diagnostics)) {
    std::wstring place(entry.place.begin(), entry.place.end());
    if (entry.converted) place = m_reportSource + L":" + place;
    const std::wstring text = place + L"  " + ControlTextFromBytes(entry.message);
    SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const bool inText = entry.offset >= 0 && static_cast<std::size_t>(entry.offset) < places.size();
    m_places.push_back(inText ? places[static_cast<std::size_t>(entry.offset)] : -1);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(m_list, dc);
  // A long message scrolls sideways rather than being cut.
  SendMessageW(m_list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 8), 0);
  SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_list, nullptr, TRUE);
}

bool FindingsList::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(lParam) != m_list || LOWORD(wParam) != kControlId) return false;
  if (HIWORD(wParam) == LBN_DBLCLK) GoToSelected();
  return true;
}

void FindingsList::GoToSelected() const {
  const auto row = static_cast<int>(SendMessageW(m_list, LB_GETCURSEL, 0, 0));
  if (row < 0 || static_cast<std::size_t>(row) >= m_places.size()) return;
  const int place = m_places[static_cast<std::size_t>(row)];
  if (place < 0) return;
  const auto length = static_cast<int>(GetWindowTextLengthW(m_editor));
  const WPARAM at = static_cast<WPARAM>(std::min(place, length));
  SetFocus(m_editor);
  SendMessageW(m_editor, EM_SETSEL, at, static_cast<LPARAM>(at));
  SendMessageW(m_editor, EM_SCROLLCARET, 0, 0);
}
