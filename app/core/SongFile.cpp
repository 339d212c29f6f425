#include "app/core/SongFile.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "platform/files/CFile.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/Win32File.h"
#include "platform/win32/LastError.h"

namespace {

constexpr UINT kReadFlags = CFile::modeRead | CFile::shareExclusive | CFile::typeBinary;

// Whether name is there as a file (not a directory), links followed.
bool IsAFile(const char* name) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
  struct stat info {};
  return ::stat(NativePath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

}  // namespace

SongFileStamp StampSongFile(const char* name) {
  SongFileStamp stamp;
  if (name == nullptr) return stamp;
#if defined(_WIN32)
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExA(name, GetFileExInfoStandard, &info)) return stamp;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return stamp;
  stamp.exists = true;
  stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  stamp.modified =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
#else
  struct stat info {};
  // Only a file can be another copy's save; a folder in its place fails the write with its own
  // box.
  if (::stat(NativePath(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
  return stamp;
}

SongFileRead ReadSongFile(const char* name, ByteString& song) {
  CFile file;
  if (!file.Open(name, kReadFlags)) {
    // A song that is there but could not be read is the user's all the same: the caller keeps it.
    const DWORD error = GetLastError();
    const bool there = IsAFile(name);
    SetLastError(error);
    return there ? SongFileRead::Refused : SongFileRead::NotOpened;
  }
  const std::uint64_t length = file.GetLength();
  if (length > kMaxSongFileBytes) {
    SetLastError(kErrorFileTooLarge);
    return SongFileRead::Unreadable;
  }
  ByteString bytes;
  bytes.resize(static_cast<std::size_t>(length));
  std::uint64_t done = 0;
  SetLastError(0);
  while (done < length) {
    const UINT got = file.Read(bytes.data() + done, static_cast<UINT>(length - done));
    if (got == 0) {
      // A file that shrank ends the reads without an error of its own.
      if (GetLastError() == 0) SetLastError(kErrorFileShrank);
      return SongFileRead::Unreadable;
    }
    done += got;
  }
  song = std::move(bytes);
  return SongFileRead::Loaded;
}

bool WriteSongFile(const char* name, std::string_view bytes) {
  if (name == nullptr) {
    SetLastError(kErrorNoName);
    return false;
  }
  return ReplaceFileWhole(NativePath(name), bytes);
}
