#include "platform/files/ReplaceFile.h"
#include "platform/files/RemoveOnSignal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/win32/LastError.h"

namespace {

std::atomic<ReplaceStep> g_faultStep{ReplaceStep::none};
std::atomic<int> g_faultError{0};

// True, with errno set, when a test has asked this step to fail.
bool Faulted(ReplaceStep step) {
  if (step == ReplaceStep::none || step != g_faultStep.load(std::memory_order_relaxed))
    return false;
  errno = g_faultError.load(std::memory_order_relaxed);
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

// The file a write to path reaches: every symbolic link at the end of the path followed, as
// open() would, so that the link is kept and the file it names is the one replaced. A dangling
// link leads to the file it would create. False with errno set for a loop or an unreadable link.
bool FollowLinks(std::string path, std::string& target) {
  // Linux gives up after 40 links too.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      target = path;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t size = ::readlink(path.c_str(), link, sizeof link);
    if (size < 0) return false;
    if (static_cast<std::size_t>(size) == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string next(link, static_cast<std::size_t>(size));
    path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// A name that no other program can guess: twelve letters and digits from the kernel's random
// source (72 bits).
bool RandomSuffix(std::string& suffix) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned char bytes[12];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  suffix.clear();
  for (unsigned char b : bytes) suffix.push_back(kAlphabet[b % 62]);
  return true;
}

// Makes the rename itself durable. The new content is in place whether or not this succeeds,
// so its failure is not the caller's.
void SyncDirectory(const std::string& directory) {
  const UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
}

// Creates a file beside `prefix` under a name that cannot be guessed (prefix, twelve random
// letters, suffix), exclusively and not through a link. With signalToken, the file is armed for
// removal by a signal before it exists, so that no signal finds it made and not yet armed.
UniqueFd CreateBeside(const std::string& prefix, const char* suffix, mode_t mode, std::string& path,
                      int* signalToken = nullptr) {
  // A clash of 72 random bits is not going to happen by chance; a few tries cover the rest.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string random;
    if (!RandomSuffix(random)) return UniqueFd();
    const std::string candidate = prefix + random + suffix;
    if (signalToken != nullptr) *signalToken = ArmRemovalOnSignal(candidate);
    UniqueFd made(::open(candidate.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (made) {
      path = candidate;
      return made;
    }
    const int error = errno;
    // The name is somebody else's.
    if (signalToken != nullptr) DisarmRemovalOnSignal(std::exchange(*signalToken, -1));
    errno = error;
    if (error != EEXIST) return UniqueFd();
  }
  errno = EEXIST;
  return UniqueFd();
}

// Makes `to` hold exactly what `from` holds, both from their start; false with errno set.
bool CopyWhole(int from, int to, ReplaceStep step) {
  char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, buffer + done, static_cast<std::size_t>(got - done), offset + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
    offset += got;
    // A fault once bytes have gone in, as a full disk or a lost device would leave it.
    if (Faulted(step)) return false;
  }
  if (Faulted(step)) return false;
  return ::ftruncate(to, offset) == 0 && ::fsync(to) == 0;
}

}  // namespace

void SetReplaceFaultForTests(ReplaceStep step, int error) {
  g_faultError.store(error, std::memory_order_relaxed);
  g_faultStep.store(step, std::memory_order_relaxed);
}

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(int error) {
  Abandon();
  SetLastError(static_cast<DWORD>(error));
  return false;
}

void FileReplacement::Abandon() {
  m_temporary.Reset();
  m_reader.Reset();
  if (!m_temporaryPath.empty()) ::unlink(m_temporaryPath.c_str());
  m_temporaryPath.clear();
  DisarmRemovalOnSignal(std::exchange(m_signalToken, -1));
  m_existing.Reset();
  m_target.clear();
}

bool FileReplacement::Begin(const std::string& path) {
  Abandon();
  if (path.empty()) return Fail(ENOENT);
  if (!FollowLinks(path, m_target)) return Fail(errno);

  // What writing the file in place would need of it: write access and its lock. O_NONBLOCK keeps
  // a FIFO of that name from blocking the open; it is refused below.
  m_existing.Reset(::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!m_existing && errno != ENOENT) return Fail(errno);
  struct stat old {};
  if (m_existing) {
    if (::fstat(m_existing.Get(), &old) != 0) return Fail(errno);
    if (!S_ISREG(old.st_mode)) return Fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    if (Faulted(ReplaceStep::lock) || ::flock(m_existing.Get(), LOCK_EX | LOCK_NB) != 0)
      return Fail(errno);
  }

  // 0666 lets the umask decide a new file's permissions, as for any file the program creates.
  if (Faulted(ReplaceStep::create)) return Fail(errno);
  m_temporary = CreateBeside(DirectoryOf(m_target) + "/." + NameOf(m_target) + ".", "", 0666,
                             m_temporaryPath, &m_signalToken);
  if (!m_temporary) return Fail(errno);

  if (m_existing && old.st_nlink > 1) {
    // Its other names are to see the new content: it is written in place, after a backup for
    // which it must be read; the very file that is locked, not one renamed there meanwhile.
    m_reader.Reset(::open(m_target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (m_reader && (::fstat(m_reader.Get(), &opened) != 0 || opened.st_dev != old.st_dev ||
                     opened.st_ino != old.st_ino))
      m_reader.Reset();
  }

  if (m_existing) {
    // Only a privileged writer may give the file back to another owner; otherwise it is ours.
    // Owner first: a change of owner clears the set-user and set-group bits.
    struct stat made {};
    if (::fstat(m_temporary.Get(), &made) == 0 &&
        (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      [[maybe_unused]] const int refused = ::fchown(m_temporary.Get(), old.st_uid, old.st_gid);
    }
    // Before any byte is written: the new content is never more open than the old was.
    if (Faulted(ReplaceStep::chmod) || ::fchmod(m_temporary.Get(), old.st_mode & 07777) != 0)
      return Fail(errno);
  }
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (!m_temporary) return Fail(EBADF);
  while (!bytes.empty()) {
    if (Faulted(ReplaceStep::write)) return Fail(errno);
    const ssize_t written = ::write(m_temporary.Get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool FileReplacement::Commit() {
  if (!m_temporary) return Fail(EBADF);
  if (Faulted(ReplaceStep::sync) || ::fsync(m_temporary.Get()) != 0) return Fail(errno);
  if (m_reader) return CommitInPlace();
  if (Faulted(ReplaceStep::close) || !m_temporary.Close()) return Fail(errno);
  if (Faulted(ReplaceStep::rename) || ::rename(m_temporaryPath.c_str(), m_target.c_str()) != 0)
    return Fail(errno);
  m_temporaryPath.clear();
  DisarmRemovalOnSignal(std::exchange(m_signalToken, -1));
  SyncDirectory(DirectoryOf(m_target));
  m_existing.Reset();
  m_target.clear();
  return true;
}

// The new content is complete and on the disk in the temporary file; the old file is locked.
bool FileReplacement::CommitInPlace() {
  const std::string directory = DirectoryOf(m_target);
  std::string backupPath;
  UniqueFd backup;
  // Only its owner may read the copy: the old content is never more open than it was.
  if (!Faulted(ReplaceStep::backup))
    backup = CreateBeside(directory + "/." + NameOf(m_target) + ".", "~", 0600, backupPath);
  if (!backup) return Fail(errno);
  if (!CopyWhole(m_reader.Get(), backup.Get(), ReplaceStep::backup)) {
    const int error = errno;
    backup.Reset();
    ::unlink(backupPath.c_str());
    return Fail(error);
  }
  SyncDirectory(directory);  // the backup is found by its name after a crash
  if (!CopyWhole(m_temporary.Get(), m_existing.Get(), ReplaceStep::overwrite)) {
    const int error = errno;
    // The old content back; if that fails too, the backup keeps it.
    if (CopyWhole(backup.Get(), m_existing.Get(), ReplaceStep::none)) {
      backup.Reset();
      ::unlink(backupPath.c_str());
    }
    return Fail(error);
  }
  backup.Reset();
  ::unlink(backupPath.c_str());
  m_temporary.Reset();
  ::unlink(m_temporaryPath.c_str());
  m_temporaryPath.clear();
  DisarmRemovalOnSignal(std::exchange(m_signalToken, -1));
  SyncDirectory(directory);
  m_reader.Reset();
  m_existing.Reset();
  m_target.clear();
  return true;
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  FileReplacement replacement;
  return replacement.Begin(path) && replacement.Write(bytes) && replacement.Commit();
}

bool ReplaceFileWholeUtf8(const std::string& path, std::string_view bytes) {
  return ReplaceFileWhole(path, bytes);
}
