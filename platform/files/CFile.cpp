#include "platform/files/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/LockedOpen.h"
#include "platform/win32/LastError.h"

namespace {

int AccessFlagsFor(UINT flags) {
  if ((flags & CFile::modeReadWrite) != 0) {
    return O_RDWR;
  }
  return (flags & CFile::modeWrite) != 0 ? O_WRONLY : O_RDONLY;
}

}  // namespace

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCSTR name, UINT flags) {
  Close();
  LockedOpenRequest request;
  request.openFlags = AccessFlagsFor(flags);
  if ((flags & modeCreate) != 0) {
    // Created without O_TRUNC: an existing file is emptied only once its lock is ours.
    request.openFlags |= O_CREAT;
    request.truncate = true;
  }
  request.lock = (flags & shareExclusive) != 0 ? FileLock::exclusive : FileLock::none;
  m_fd = OpenLockedFile(name, request);
  if (!m_fd) SetLastError(static_cast<DWORD>(errno));  // as CreateFile leaves it
  return m_fd ? TRUE : FALSE;
}

std::uint64_t CFile::GetLength() const {
  struct stat info {};
  if (!m_fd || fstat(m_fd.Get(), &info) != 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

UINT CFile::Read(void* buffer, UINT count) {
  if (!m_fd) {
    return 0;
  }
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t got = read(m_fd.Get(), out + done, count - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      SetLastError(static_cast<DWORD>(errno));  // as ReadFile leaves it
      break;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<UINT>(got);
  }
  return done;
}

bool CFile::Write(const void* buffer, UINT count) {
  if (!m_fd) {
    return false;
  }
  const auto* in = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t put = write(m_fd.Get(), in + done, count - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    done += static_cast<UINT>(put);
  }
  return true;
}

bool CFile::Flush() { return m_fd && fsync(m_fd.Get()) == 0; }

void CFile::Close() { m_fd.Reset(); }
