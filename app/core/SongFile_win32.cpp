// The song file on the system's files: read as on the other systems, with the system's error
// codes; replaced through the system's calls (platform/files/ReplaceFile_win32.cpp).
#include "app/core/SongFile.h"

#include "platform/files/CFile.h"
#include "platform/files/ReplaceFile.h"

namespace {

constexpr UINT kReadFlags = CFile::modeRead | CFile::shareExclusive | CFile::typeBinary;

}  // namespace

SongFileRead ReadSongFile(const char* name, ByteString& song) {
  CFile file;
  if (!file.Open(name, kReadFlags)) return SongFileRead::NotOpened;
  const std::uint64_t length = file.GetLength();
  if (length > kMaxSongFileBytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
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
      if (GetLastError() == 0) SetLastError(ERROR_HANDLE_EOF);
      return SongFileRead::Unreadable;
    }
    done += got;
  }
  song = std::move(bytes);
  return SongFileRead::Loaded;
}

bool WriteSongFile(const char* name, std::string_view bytes) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return ReplaceFileWhole(name, bytes);
}
