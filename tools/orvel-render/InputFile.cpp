/*
 * Opens input files and vets output paths, turning down whatever exists but is not a regular file;
 * WhatItIs words the reason for both.
 */
#include "tools/orvel-render/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

const char* WhatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  return "is not a regular file";
}

}  // namespace

std::optional<UniqueFd> OpenInputFile(const std::string& path, std::string& error) {
  // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the file that will be read.
  if (::fstat(fd.Get(), &info) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = WhatItIs(info.st_mode);
    return std::nullopt;
  }
  // A regular file never blocks; reads are plain again from here.
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> OutputFileProblem(const std::string& path) {
  struct stat info {};
  // A failed stat counts as no problem, whatever its cause, since the file may just not exist yet.
  // stat follows links, so a link to a regular file passes.
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return WhatItIs(info.st_mode);
}
