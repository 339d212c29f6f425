#pragma once
// Reading and filling the dialog's edit controls.
#include <string>

#include "platform/win32/WinTypes.h"

// The control's whole text.
std::wstring WindowText(HWND control);

// Puts text into an edit control. The same text again changes nothing, so the caret, the scroll
// position and the undo step stay. Undoable: as one replacement that the control's own undo
// (Ctrl+Z) takes back; otherwise the text is set plainly.
void ShowText(HWND edit, const std::wstring& text, bool undoable);
