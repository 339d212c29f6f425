/*
 * Reads a whole song into memory unchanged, from a file or standard input, through C streams.
 */
#include "tools/orvel-render/SongFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadAll(std::FILE* file, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.append(chunk, got);
    // A short read means end of input or an error; ferror tells which.
    if (got < sizeof chunk) return std::ferror(file) == 0;
  }
}

}  // namespace

std::optional<std::string> ReadSongBytes(const std::string& path, std::string& error) {
  std::string bytes;
  if (path == "-") {
    // Cleared so that a stale code is not reported if the failing read sets none.
    errno = 0;
    if (!ReadAll(stdin, bytes)) {
      error = std::string("cannot read the song from standard input: ") + std::strerror(errno);
      return std::nullopt;
    }
    return bytes;
  }
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open song '" + path + "': " + std::strerror(errno);
    return std::nullopt;
  }
  if (!ReadAll(file.get(), bytes)) {
    error = "cannot read song '" + path + "': " + std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}
