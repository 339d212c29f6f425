#include "app/core/SongFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/CFile.h"
#include "platform/files/Win32File.h"
#include "platform/win32/LastError.h"

namespace {

constexpr UINT kReadFlags = CFile::modeRead | CFile::shareExclusive | CFile::typeBinary;
constexpr UINT kWriteFlags =
    CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary;
// CFile moves at most a UINT per call; stay well inside it.
constexpr std::size_t kChunkBytes = std::size_t{1} << 30;

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }

 private:
  int m_fd;
};

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string TemporaryNameBeside(const std::string& path) {
  return path + "." + std::to_string(::getpid()) + ".tmp";
}

bool WriteWhole(CFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = std::min(bytes.size(), kChunkBytes);
    if (!file.Write(bytes.data(), static_cast<UINT>(chunk))) return false;
    bytes.remove_prefix(chunk);
  }
  return true;
}

// Leaves the failing call's error for the caller to report, and fails.
bool Fail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return false;
}

// Makes the rename itself durable; a failure here does not undo the replacement.
void SyncDirectory(const std::string& directory) {
  const UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

}  // namespace

SongFileRead ReadSongFile(const char* name, ByteString& song) {
  CFile file;
  if (!file.Open(name, kReadFlags)) return SongFileRead::NotOpened;
  const std::uint64_t length = file.GetLength();
  if (length > kMaxSongFileBytes) {
    SetLastError(EFBIG);
    return SongFileRead::Unreadable;
  }
  ByteString bytes;
  bytes.resize(static_cast<std::size_t>(length));
  std::uint64_t done = 0;
  errno = 0;  // a file that shrank ends the reads without an error of its own
  while (done < length) {
    const UINT got = file.Read(bytes.data() + done, static_cast<UINT>(length - done));
    if (got == 0) {
      SetLastError(errno != 0 ? errno : EIO);
      return SongFileRead::Unreadable;
    }
    done += got;
  }
  song = std::move(bytes);
  return SongFileRead::Loaded;
}

bool WriteSongFile(const char* name, std::string_view bytes) {
  const std::string path = NativePath(name);

  // What creating the file in place would need of an existing one: write access and its lock.
  // O_NONBLOCK keeps a FIFO of that name from blocking us; it is then simply not writable.
  const UniqueFd existing(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!existing && errno != ENOENT) return Fail(errno);
  struct stat existingStat {};
  if (existing) {
    if (::flock(existing.get(), LOCK_EX | LOCK_NB) != 0) return Fail(errno);
    if (::fstat(existing.get(), &existingStat) != 0) return Fail(errno);
    if (!S_ISREG(existingStat.st_mode)) return Fail(EISDIR);
  }

  const std::string temporary = TemporaryNameBeside(path);
  {
    CFile file;
    if (!file.Open(temporary.c_str(), kWriteFlags)) return Fail(errno);
    const bool complete = WriteWhole(file, bytes) && file.Flush();
    const int error = errno;
    file.Close();
    if (!complete) {
      std::remove(temporary.c_str());
      return Fail(error);
    }
  }
  if (existing) ::chmod(temporary.c_str(), existingStat.st_mode & 07777);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return Fail(error);
  }
  SyncDirectory(DirectoryOf(path));
  return true;
}
