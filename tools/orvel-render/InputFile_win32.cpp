// Opening the files orvel-render reads, on the C runtime's descriptors of the system's files:
// in binary mode, so a song's CR LF line ends come through as they are. Names arrive in UTF-8
// (from the wide command line) and are opened by their wide names.
#include "tools/orvel-render/InputFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/WideText.h"

namespace {

const char* WhatItIs(unsigned short mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return "is a directory, not a regular file";
  if ((mode & _S_IFMT) == _S_IFCHR) return "is a device, not a regular file";
  return "is not a regular file";
}

}  // namespace

std::optional<UniqueFd> OpenInputFile(const std::string& path, std::string& error) {
  struct _stat64 info {};
  const std::wstring name = WideFromUtf8(path);
  if (::_wstat64(name.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    error = WhatItIs(info.st_mode);
    return std::nullopt;
  }
  UniqueFd fd(::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  if (!fd) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return fd;
}

std::optional<std::string> OutputFileProblem(const std::string& path) {
  struct _stat64 info {};
  if (::_wstat64(WideFromUtf8(path).c_str(), &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFREG)
    return std::nullopt;
  return WhatItIs(info.st_mode);
}
