#pragma once
// The Windows file and memory calls the voice loader uses, on POSIX files.
// Sharing modes are emulated with flock(): FILE_SHARE_READ takes a shared lock (other readers may
// open the file, an exclusive opener may not); share mode 0 takes an exclusive lock. Paths may use
// '\' as separator, as the program's own names do (".\Orvel.ini").
#include <string>

#include "platform/win32/WinTypes.h"

#if !defined(_WIN32)  // on Windows, the system's own calls and constants

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr UINT GMEM_FIXED = 0x0000;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct SECURITY_ATTRIBUTES;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD creation, DWORD attributes, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL CloseHandle(HANDLE object);
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
HGLOBAL GlobalFree(HGLOBAL block);

#endif

// The POSIX path a program name stands for: '\' becomes '/'. On Windows, the name as it is.
std::string NativePath(LPCSTR name);
