#include "platform/files/LockedOpen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/Win32File.h"

namespace {

bool TakeLock(int fd, FileLock lock) {
  switch (lock) {
    case FileLock::none:
      return true;
    case FileLock::shared:
      return flock(fd, LOCK_SH | LOCK_NB) == 0;
    case FileLock::exclusive:
      return flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  return false;
}

}  // namespace

UniqueFd OpenLockedFile(LPCSTR name, const LockedOpenRequest& request) {
  if (name == nullptr || std::strlen(name) >= kMaxPathChars) {
    errno = name == nullptr ? ENOENT : ENAMETOOLONG;
    return UniqueFd();
  }
  const std::string path = NativePath(name);
  // O_NONBLOCK keeps the open itself from waiting on a pipe; it is dropped again below.
  UniqueFd file(open(path.c_str(), request.openFlags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (!file) {
    return file;
  }
  const int fd = file.Get();
  struct stat info {};
  bool usable = fstat(fd, &info) == 0;
  if (usable && !S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    usable = false;
  }
  usable = usable && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 &&
           TakeLock(fd, request.lock) && (!request.truncate || ftruncate(fd, 0) == 0);
  if (!usable) {
    // errno says why, as the failing call left it.
    const int error = errno;
    file.Reset();
    errno = error;
  }
  return file;
}
