#include "app/core/EditorView.h"

#include "app/win32/LineNumbers.h"

#include "app/win32/ControlHooks.h"

#include <commctrl.h>

#include <string>

namespace {

struct EditorFont {
  TEXTMETRICW metrics{};
  int digitWidth = 0;
};

EditorFont FontOf(HWND editor) {
  EditorFont font;
  HDC dc = GetDC(editor);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(editor, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &font.metrics);
  SIZE nine{};
  GetTextExtentPoint32W(dc, L"9", 1, &nine);
  font.digitWidth = nine.cx;
  SelectObject(dc, old);
  ReleaseDC(editor, dc);
  return font;
}

// Messages that only draw or ask: they never scroll the editor.
bool Quiet(UINT message) {
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case EM_GETFIRSTVISIBLELINE:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS:
    case EM_GETSEL:
    case EM_GETRECT:
    case EM_GETMARGINS:
      return true;
    default:
      return false;
  }
}

}  // namespace

LineNumbers::LineNumbers(HWND editor) : m_editor(editor) {
  m_ownMargin = LOWORD(SendMessageW(editor, EM_GETMARGINS, 0, 0));
  control_hooks::Add(editor, EditorProc, this);
}

LineNumbers::~LineNumbers() {
  if (m_editor != nullptr) control_hooks::Remove(m_editor, EditorProc, this);
}

void LineNumbers::SetShown(bool shown) {
  if (shown == m_shown) return;
  m_shown = shown;
  m_digits = 0;
  Fit();
}

void LineNumbers::TextChanged() {
  if (!m_shown) return;
  Fit();
  InvalidateMargin();
}

void LineNumbers::Fit() {
  const int lines = static_cast<int>(SendMessageW(m_editor, EM_GETLINECOUNT, 0, 0));
  const int digits = m_shown ? LineNumberDigits(lines) : 0;
  if (digits == m_digits && m_shown) return;
  m_digits = digits;
  m_width = m_shown ? 6 + FontOf(m_editor).digitWidth * digits : 0;
  SendMessageW(m_editor, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(m_ownMargin + m_width, 0));
  InvalidateRect(m_editor, nullptr, TRUE);
}

void LineNumbers::InvalidateMargin() const {
  RECT client;
  GetClientRect(m_editor, &client);
  client.right = client.left + m_ownMargin + m_width;
  InvalidateRect(m_editor, &client, FALSE);
}

void LineNumbers::Paint() const {
  const EditorFont font = FontOf(m_editor);
  const int lineHeight = font.metrics.tmHeight > 0 ? font.metrics.tmHeight : 1;
  RECT client;
  GetClientRect(m_editor, &client);
  RECT format{};
  SendMessageW(m_editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const int first = static_cast<int>(SendMessageW(m_editor, EM_GETFIRSTVISIBLELINE, 0, 0));
  const int count = static_cast<int>(SendMessageW(m_editor, EM_GETLINECOUNT, 0, 0));
  // A line partly in view at the bottom still gets its number.
  const int shown = (client.bottom - format.top + lineHeight - 1) / lineHeight;
  const LineNumberRange range = VisibleLineNumbers(first, shown, count);

  HDC dc = GetDC(m_editor);
  const RECT margin{client.left, client.top, client.left + m_ownMargin + m_width, client.bottom};
  FillRect(dc, &margin, GetSysColorBrush(COLOR_BTNFACE));
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_editor, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  for (int number = range.first; number <= range.last; ++number) {
    const int top = format.top + (number - 1 - first) * lineHeight;
    RECT place{margin.left, top, margin.right - 3, top + lineHeight};
    const std::wstring text = std::to_wstring(number);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  ReleaseDC(m_editor, dc);
}

LRESULT LineNumbers::EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam, void* self,
                                const control_hooks::Next& next) {
  auto* numbers = static_cast<LineNumbers*>(self);
  if (message == WM_NCDESTROY) {
    numbers->m_editor = nullptr;  // the hooks' chain goes with the editor
    return next(message, wParam, lParam);
  }
  if (!numbers->m_shown) return next(message, wParam, lParam);
  if (message == WM_PAINT) {
    const LRESULT result = next(message, wParam, lParam);
    numbers->Paint();
    return result;
  }
  if (Quiet(message) || numbers->m_depth > 0) return next(message, wParam, lParam);
  // Scrolling by any means (keys, wheel, bar, selection, typing) moves the numbers with it.
  const LRESULT before = SendMessageW(editor, EM_GETFIRSTVISIBLELINE, 0, 0);
  ++numbers->m_depth;
  const LRESULT result = next(message, wParam, lParam);
  --numbers->m_depth;
  if (SendMessageW(editor, EM_GETFIRSTVISIBLELINE, 0, 0) != before) numbers->InvalidateMargin();
  return result;
}
