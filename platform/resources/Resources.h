#pragma once
// The program's own resources: a table compiled into every binary maps (type, name) to bytes.
// Names and types are compared without regard to ASCII letter case, as Windows does.
#include "platform/win32/WinTypes.h"

// module must be null (the program itself). Returns null when there is no such resource.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
