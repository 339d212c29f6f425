#pragma once
// The program's own resources: a table compiled into every binary maps (type, name) to bytes.
// On Windows they are real resources, compiled from a generated .rc (app/win32) into each program.
// Names and types are compared without regard to ASCII letter case, as Windows does.
#include "platform/win32/WinTypes.h"

#if !defined(_WIN32)  // on Windows, the system's calls on the resources linked into the program

// module must be null (the program itself). Returns null when there is no such resource.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
#endif
