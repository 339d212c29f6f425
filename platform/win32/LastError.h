#pragma once
// The calling thread's last error, as the Windows calls leave it when they fail. Here the codes
// are the system's errno values, so the system's own text can be shown for them; on Windows
// they are the system's own error codes.
#include <cerrno>
#include <string>

#include "platform/win32/WinTypes.h"

#if !defined(_WIN32)  // on Windows, the system's own
DWORD GetLastError();
void SetLastError(DWORD error);
#endif

// Codes the program sets itself where a call of its own fails, in the system's numbering.
#if defined(_WIN32)
inline constexpr DWORD kErrorFileTooLarge = ERROR_FILE_TOO_LARGE;
inline constexpr DWORD kErrorFileShrank = ERROR_HANDLE_EOF;
inline constexpr DWORD kErrorNoName = ERROR_INVALID_NAME;
#else
inline constexpr DWORD kErrorFileTooLarge = EFBIG;
inline constexpr DWORD kErrorFileShrank = EIO;
inline constexpr DWORD kErrorNoName = ENOENT;
#endif

// The system's text for an error code, in the user's language where the system has it (on
// Windows in UTF-8).
std::string SystemErrorText(DWORD error);
