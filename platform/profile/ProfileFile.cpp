#include "platform/profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/win32/LastError.h"

namespace {

// Leaves the failing call's error for the caller to report, and fails.
bool Fail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return false;
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  bool Close() {
    if (m_fd < 0) return true;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return closed;
  }

 private:
  int m_fd;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write must replace: path itself, or the file a symbolic link at path names.
std::optional<std::string> WriteTarget(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) return path;
  if (!S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;  // a dangling link
  return std::string(resolved);
}

}  // namespace

ProfileFileContent ReadProfileFile(const std::string& path) {
  ProfileFileContent content;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) {
    content.state = errno == ENOENT || errno == ENOTDIR ? ProfileFileContent::State::Missing
                                                        : ProfileFileContent::State::Unusable;
    content.error = errno;
    return content;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    content.state = ProfileFileContent::State::Unusable;
    content.error = S_ISREG(info.st_mode) ? errno : EISDIR;
    return content;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      content.state = ProfileFileContent::State::Unusable;
      content.error = errno;
      content.bytes.clear();
      return content;
    }
    content.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  content.state = ProfileFileContent::State::Read;
  return content;
}

bool ReplaceProfileFile(const std::string& path, const std::string& bytes) {
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) return Fail(errno);

  struct stat original {};
  const bool exists = ::stat(target->c_str(), &original) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (exists) {
    if (!S_ISREG(original.st_mode)) return Fail(EISDIR);
    // The rename below only needs the directory's permission; the file's own must agree too.
    FileDescriptor probe(::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!probe.Valid()) return Fail(errno);
  }

  static std::atomic<unsigned> s_serial{0};
  const std::string directory = DirectoryOf(*target);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = directory + "/." + NameOf(*target) + "." + std::to_string(::getpid()) + "." +
                std::to_string(s_serial.fetch_add(1)) + ".tmp";
    // 0666 lets the umask decide a new file's permissions, as for any file the program creates.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Fail(errno);
  }
  FileDescriptor out(fd);
  if (!out.Valid()) return Fail(EEXIST);

  bool ok = true;
  if (exists) {
    ok = ::fchmod(out.Get(), original.st_mode & 07777) == 0;
    if (ok && ::fchown(out.Get(), original.st_uid, original.st_gid) != 0) {
      // Only a privileged writer may give the file back to another owner; otherwise it is ours.
    }
  }
  ok = ok && WriteAll(out.Get(), bytes) && ::fsync(out.Get()) == 0;
  ok = out.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), target->c_str()) == 0;
  if (!ok) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  // Makes the rename itself durable; the new content is in place either way.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
  return true;
}
