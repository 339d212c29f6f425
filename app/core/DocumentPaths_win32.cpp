// The program's file names are narrow texts in the system's code page, as the A calls read them.
#include <string>

#include "app/core/DocumentCommands.h"
#include "platform/win32/WinTypes.h"

std::string AbsoluteFileName(const std::string& path) {
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::string full(size, '\0');
  const DWORD used = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (used == 0 || used >= size) return path;
  full.resize(used);
  return full;
}

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
