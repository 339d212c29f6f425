// Opening the files orvel-render reads, on the C runtime's descriptors of the system's files:
// in binary mode, so a song's CR LF line ends come through as they are.
#include "tools/orvel-render/InputFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

const char* WhatItIs(unsigned short mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return "is a directory, not a regular file";
  if ((mode & _S_IFMT) == _S_IFCHR) return "is a device, not a regular file";
  return "is not a regular file";
}

}  // namespace

std::optional<UniqueFd> OpenInputFile(const std::string& path, std::string& error) {
  struct _stat64 info {};
  if (::_stat64(path.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    error = WhatItIs(info.st_mode);
    return std::nullopt;
  }
  UniqueFd fd(::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  if (!fd) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return fd;
}

std::optional<std::string> OutputFileProblem(const std::string& path) {
  struct _stat64 info {};
  if (::_stat64(path.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFREG)
    return std::nullopt;
  return WhatItIs(info.st_mode);
}
