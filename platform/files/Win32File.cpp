#include "platform/files/Win32File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/files/LockedOpen.h"

namespace {

// A handle is the descriptor plus one, so that descriptor 0 is not a null handle.
HANDLE HandleFromDescriptor(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

int DescriptorFromHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return -1;
  }
  const std::intptr_t value = reinterpret_cast<std::intptr_t>(handle) - 1;
  return value >= 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

int OpenFlagsFor(DWORD access) {
  const bool reads = (access & GENERIC_READ) != 0;
  const bool writes = (access & GENERIC_WRITE) != 0;
  if (reads && writes) {
    return O_RDWR;
  }
  return writes ? O_WRONLY : O_RDONLY;
}

}  // namespace

std::string NativePath(LPCSTR name) {
  std::string path = name != nullptr ? name : "";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* /*security*/,
                   DWORD creation, DWORD /*attributes*/, HANDLE /*templateFile*/) {
  LockedOpenRequest request;
  request.openFlags = OpenFlagsFor(access);
  switch (creation) {
    case OPEN_EXISTING:
      break;
    case CREATE_ALWAYS:
      request.openFlags |= O_CREAT;
      request.truncate = true;
      break;
    default:
      return INVALID_HANDLE_VALUE;
  }
  // Any sharing admits other sharers but not an exclusive opener; no sharing excludes everyone.
  request.lock = shareMode != 0 ? FileLock::shared : FileLock::exclusive;
  UniqueFd file = OpenLockedFile(name, request);
  return file ? HandleFromDescriptor(file.Release()) : INVALID_HANDLE_VALUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  struct stat info {};
  const int fd = DescriptorFromHandle(file);
  if (fd < 0 || fstat(fd, &info) != 0) {
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh != nullptr) {
    *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
  }
  return size < (std::uint64_t{1} << 32) ? static_cast<DWORD>(size) : INVALID_FILE_SIZE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* /*overlapped*/) {
  if (read != nullptr) {
    *read = 0;
  }
  const int fd = DescriptorFromHandle(file);
  if (fd < 0 || (buffer == nullptr && toRead != 0)) {
    return FALSE;
  }
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    const ssize_t got = ::read(fd, out + done, toRead - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return FALSE;
    }
    if (got == 0) {
      break;  // end of file: fewer bytes than asked for is still a successful read
    }
    done += static_cast<DWORD>(got);
  }
  if (read != nullptr) {
    *read = done;
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  const int fd = DescriptorFromHandle(object);
  return fd >= 0 && close(fd) == 0 ? TRUE : FALSE;
}

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  if (flags != GMEM_FIXED) {
    return nullptr;  // only fixed blocks are ever asked for
  }
  // A block of 0 bytes is still a block, as on Windows.
  return std::malloc(bytes != 0 ? bytes : 1);
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::free(block);
  return nullptr;
}
