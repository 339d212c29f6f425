#pragma once
// Where a box opened over the main window stands.
#include "platform/win32/WinTypes.h"

// Centres the box over the window that owns it (the whole screen's work area when it has none),
// kept inside that work area, as the application framework places its modal dialogs.
void CenterOverOwner(HWND box);
