#include "tools/orvel-render/SongSource.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/orvel-render/InputFile.h"

namespace {

// False with errno set when a read fails.
bool ReadAll(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::optional<std::string> ReadSongBytes(const std::string& path, std::string& error) {
  std::string bytes;
  if (path == "-") {
    // Standard input may well be a pipe: it is read as it comes.
    if (!ReadAll(STDIN_FILENO, bytes)) {
      error = std::string("cannot read the song from standard input: ") + std::strerror(errno);
      return std::nullopt;
    }
    return bytes;
  }
  std::string why;
  const std::optional<UniqueFd> file = OpenInputFile(path, why);
  if (!file) {
    error = "cannot open song '" + path + "': " + why;
    return std::nullopt;
  }
  if (!ReadAll(file->Get(), bytes)) {
    error = "cannot read song '" + path + "': " + std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}
