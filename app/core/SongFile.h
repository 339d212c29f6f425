#pragma once
// The song file: the song text's bytes and nothing else, read whole at start-up and replaced
// whole at close.
#include <cstdint>
#include <string_view>

#include "app/core/ByteString.h"

// Larger song files are left alone: no editor holds such a song, and reading it would only risk
// running out of memory at start-up.
inline constexpr std::uint64_t kMaxSongFileBytes = 64u * 1024u * 1024u;

enum class SongFileRead {
  Loaded,      // song now holds exactly the file's bytes
  NotOpened,   // missing (or no file: a directory of that name): song unchanged
  Refused,     // a file that is there but would not open for reading (no read access, locked by
               // another opener): song unchanged, and GetLastError() says why
  Unreadable,  // opened, but too large or cut short while reading: song unchanged, and
               // GetLastError() says which
};

// Opens name in read mode with exclusive sharing and reads it whole into song.
SongFileRead ReadSongFile(const char* name, ByteString& song);

// What tells whether the song file was changed by someone else: its identity (where the system
// gives it without opening the file), size and time of last change, links followed.
struct SongFileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units

  bool operator==(const SongFileStamp&) const = default;
};
SongFileStamp StampSongFile(const char* name);

// Replaces the file name by bytes without ever leaving it half written (FileReplacement): the
// bytes go to a new file beside it, which is flushed to the disk and then renamed over the old
// one; a symbolic link is followed and kept. While this runs the old file is held with write
// access and its exclusive lock, so a file that is read-only, locked by another opener or in a
// directory without write access is left exactly as it was. True when the new content is in
// place; otherwise GetLastError() says why.
bool WriteSongFile(const char* name, std::string_view bytes);
