#pragma once
// The song editor's line numbers, in its left margin: the edit control's own margin made as wide
// as the largest number needs, the numbers drawn there over the control's painting. Hidden, the
// editor gets its margin back.
#include "app/win32/ControlHooks.h"
#include "platform/win32/WinTypes.h"

class LineNumbers {
 public:
  explicit LineNumbers(HWND editor);
  ~LineNumbers();
  LineNumbers(const LineNumbers&) = delete;
  LineNumbers& operator=(const LineNumbers&) = delete;

  void SetShown(bool shown);
  bool Shown() const { return m_shown; }
  // The editor's text changed: more lines may need another digit, and new numbers show.
  void TextChanged();
  // The margin's width in pixels, 0 while hidden.
  int MarginWidth() const { return m_shown ? m_width : 0; }

 private:
  static LRESULT EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam, void* self,
                            const control_hooks::Next& next);
  void Fit();
  void InvalidateMargin() const;
  void Paint() const;

  HWND m_editor;
  bool m_shown = false;
  int m_digits = 0;
  int m_width = 0;
  int m_ownMargin = 0;  // the control's left margin without the numbers
  int m_depth = 0;      // messages the editor is inside of: only the outermost one is watched
};
