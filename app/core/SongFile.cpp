/*
 * Reads the song file whole into memory, and hands new content to ReplaceFileWhole to be put in
 * its place. The caller's string changes only when the read returns Loaded.
 */
#include "app/core/SongFile.h"

#include "platform/files/CFile.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/Win32File.h"
#include "platform/win32/LastError.h"

namespace {

constexpr UINT kReadFlags = CFile::modeRead | CFile::shareExclusive | CFile::typeBinary;

}  // namespace

SongFileRead ReadSongFile(const char* name, ByteString& song) {
  CFile file;
  if (!file.Open(name, kReadFlags)) return SongFileRead::NotOpened;
  const std::uint64_t length = file.GetLength();
  if (length > kMaxSongFileBytes) {
    SetLastError(kErrorFileTooLarge);
    return SongFileRead::Unreadable;
  }
  ByteString bytes;
  bytes.resize(static_cast<std::size_t>(length));
  std::uint64_t done = 0;
  // Cleared so that a read of zero bytes with no error set can be told from a failed one.
  SetLastError(0);
  while (done < length) {
    // A read may return fewer bytes than asked, so done moves by got; the size limit above keeps
    // the cast within UINT.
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
