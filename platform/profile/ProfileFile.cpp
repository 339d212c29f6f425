/*
 * Reads a regular file whole into memory and reports whether it was missing, read or unusable. The
 * type is checked on the open descriptor, not the path, so the file tested is the one then read.
 */
#include "platform/profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/UniqueFd.h"

ProfileFileContent ReadProfileFile(const std::string& path) {
  ProfileFileContent content;
  // O_NONBLOCK: a FIFO of that name is refused below instead of waiting for a writer.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    // ENOTDIR means a parent in the path is no directory, so the file cannot exist either.
    content.state = errno == ENOENT || errno == ENOTDIR ? ProfileFileContent::State::Missing
                                                        : ProfileFileContent::State::Unusable;
    content.error = errno;
    return content;
  }
  struct stat info {};
  const bool measured = ::fstat(fd.Get(), &info) == 0;
  if (!measured || !S_ISREG(info.st_mode)) {
    content.state = ProfileFileContent::State::Unusable;
    content.error = !measured ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return content;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    // An empty file ends here on the first pass and still counts as Read.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      content.state = ProfileFileContent::State::Unusable;
      content.error = errno;
      // Drops what earlier passes appended, so a partial file is not returned.
      content.bytes.clear();
      return content;
    }
    content.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  content.state = ProfileFileContent::State::Read;
  return content;
}
