#pragma once
// The calling thread's last error, as the Windows calls leave it when they fail. Here the codes
// are the system's errno values, so the system's own text can be shown for them.
#include <string>

#include "platform/win32/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD error);

// The system's text for an error code, in the user's language where the system has it.
std::string SystemErrorText(DWORD error);
