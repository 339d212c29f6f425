#pragma once
// Opening a regular file under an advisory flock(), the way both file stand-ins share files.
#include "platform/files/UniqueFd.h"
#include "platform/win32/WinTypes.h"

// Windows refuses names of MAX_PATH characters or more.
inline constexpr std::size_t kMaxPathChars = 260;

enum class FileLock { none, shared, exclusive };

struct LockedOpenRequest {
  int openFlags = 0;  // O_RDONLY / O_WRONLY / O_RDWR, optionally O_CREAT
  FileLock lock = FileLock::none;
  bool truncate = false;  // emptied only once the lock is held
};

// The opened file; no descriptor when it cannot be opened, errno then saying why. Never waits for a
// lock: a lock held by another opener makes the open fail. Directories, pipes and devices are
// refused (a pipe could block forever).
UniqueFd OpenLockedFile(LPCSTR name, const LockedOpenRequest& request);
