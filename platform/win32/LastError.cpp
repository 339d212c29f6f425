#include "platform/win32/LastError.h"

#include <cstring>

namespace {
thread_local DWORD t_lastError = 0;
}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

std::string SystemErrorText(DWORD error) {
  char buffer[256];
  // The GNU strerror_r: returns the text, which need not be in buffer.
  return std::string(strerror_r(static_cast<int>(error), buffer, sizeof buffer));
}
