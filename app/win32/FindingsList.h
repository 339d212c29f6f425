#pragma once
// The song checker's findings as a list below the editor, one a line with its place, what a
// conversion on opening left out first; a double click on one puts the editor's
// cursor on its place. Filled each time the checker has checked.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/check/SongCheck.h"
#include "convert/ConversionNote.h"
#include "platform/win32/WinTypes.h"

class FindingsList {
 public:
  static constexpr int kControlId = 1107;

  FindingsList(HWND dialog, HINSTANCE instance, HWND editor);

  HWND Handle() const { return m_list; }
  void SetShown(bool shown);
  bool Shown() const { return m_shown; }
  // The height it takes of the editor's place: five lines of its font.
  int Height() const;
  std::size_t Count() const { return m_places.size(); }

  // What a conversion on opening left out, listed first (with the source's name) until another
  // file is opened.
  void ShowConversionReport(const std::wstring& source, const ConversionReport& report);
  // The checker's findings of checked (the text they were found in).
  void ShowFindings(std::string_view checked, const std::vector<SongDiagnostic>& diagnostics);

  // WM_COMMAND from the list: a double click goes to the entry's place. True when it was the
  // list's.
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  // The entry under the list's selection to the editor's cursor, as a double click does.
  void GoToSelected() const;

 private:
  void Refill();

  HWND m_list = nullptr;
  HWND m_editor;
  bool m_shown = false;
  std::wstring m_reportSource;
  ConversionReport m_report;
  std::string m_checked;
  std::vector<SongDiagnostic> m_diagnostics;
  std::vector<int> m_places;  // each entry's character place in the editor; -1: none
};
