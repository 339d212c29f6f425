#include "app/win32/EditControl.h"

std::wstring WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void ShowText(HWND edit, const std::wstring& text, bool undoable) {
  if (WindowText(edit) == text) return;
  if (!undoable) {
    SetWindowTextW(edit, text.c_str());
    return;
  }
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}
