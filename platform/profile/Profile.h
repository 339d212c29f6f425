#pragma once
// The Windows private-profile (INI) functions on a text file, with the Windows conventions:
// case-insensitive names, blanks around names (in the file and as passed in) and values ignored,
// one pair of surrounding quotes removed from a value, CR LF line ends, new sections and keys
// appended in the order first written, values rewritten in place, every other line kept as it
// was. A write that cannot be done leaves the file as it was.
#include "platform/win32/WinTypes.h"

#if !defined(_WIN32)  // on Windows, the system's own (kernel32)

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
// Copies at most size - 1 characters and a NUL; returns the number of characters copied.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR file);
// FALSE when the file could not be written; GetLastError() then says why.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
#endif
