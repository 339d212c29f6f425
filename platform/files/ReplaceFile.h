#pragma once
// Replacing a file whole, for everything the program saves. The new content goes to a temporary
// file beside the target (same directory, so the rename cannot cross file systems), created
// exclusively under a name that cannot be guessed and that no planted link can redirect. It is
// flushed to the disk, given the old file's permission bits and renamed over the target; then
// the directory is flushed. A symbolic link at the target is followed: the file it names is
// replaced and the link stays. While the replacement runs, an existing target is held open for
// writing under its exclusive flock(), so a file another copy of the program has locked, a
// read-only file or one in a directory without write access is left exactly as it was, and a
// FIFO, device or directory of that name is refused without blocking. On every failure the
// temporary file is removed and SetLastError() holds the failing step's errno; so it is when
// SIGINT, SIGTERM or SIGHUP ends the process meanwhile (RemoveOnSignal.h).
//
// A file with more than one name (hard links) is written in place instead, so that every name
// keeps seeing it: the new content is made complete and flushed in the temporary file as above,
// then a backup copy of the old content is made beside it and flushed, the new content is
// copied over the file itself and flushed, and the backup is removed. Should the copy fail, the
// old content is put back from the backup (the backup stays, hidden beside the file, if even
// that fails). A linked file that cannot be read for its backup is replaced by the rename.
//
// On Windows the replacement runs on the system's calls (ReplaceFile_win32.cpp), with the
// system's error codes; a file written piece by piece there always takes the target's place by
// the rename, hard links or not.
#include <string>
#include <string_view>

// The whole replacement in one call: true when bytes are in place.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes);
// The same for a name in UTF-8, as a tool's wide command line gives it. Elsewhere names are
// bytes, and this is ReplaceFileWhole; on Windows the program's own names are in the system's
// code page instead.
bool ReplaceFileWholeUtf8(const std::string& path, std::string_view bytes);

#if !defined(_WIN32)
#include "platform/files/UniqueFd.h"

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // abandons a replacement that was not committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Takes the existing target (if any) and creates the temporary file. path is a POSIX path.
  bool Begin(const std::string& path);
  // The temporary file, open for reading and writing, for writers that need to seek.
  int Descriptor() const { return m_temporary.Get(); }
  // Appends every byte at the descriptor's offset. On failure the replacement is abandoned.
  bool Write(std::string_view bytes);
  // Flushes, renames over the target and flushes the directory. On failure the replacement is
  // abandoned and the target is as it was.
  bool Commit();
  // Removes the temporary file and lets the target go; the target is untouched.
  void Abandon();

 private:
  bool Fail(int error);
  bool CommitInPlace();

  UniqueFd m_existing;  // the old file, locked until it has been replaced
  UniqueFd m_temporary;
  UniqueFd m_reader;     // the old file for reading, when it is written in place
  std::string m_target;  // the file replaced: the path with its symbolic links followed
  std::string m_temporaryPath;
  int m_signalToken = -1;  // the temporary's place among the files a signal removes
};

// For tests: the step of the next replacements that fails with the given errno, as a full disk,
// a lost device or a racing program would make it fail. ReplaceStep::none turns it off.
enum class ReplaceStep { none, lock, create, chmod, write, sync, close, rename, backup, overwrite };
void SetReplaceFaultForTests(ReplaceStep step, int error);
#else
#include <cstdint>

// A file written piece by piece (an audio render) that takes the target's place once whole, with
// the checks ReplaceFileWhole makes of an existing target first.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // abandons a replacement that was not committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // path in UTF-8 (any name the system's wide calls take).
  bool Begin(const std::string& path);
  // Appends every byte. On failure the replacement is abandoned.
  bool Write(std::string_view bytes);
  // Writes over what is at offset (a header filled in at the end), then goes on at the end.
  bool WriteAt(std::uint64_t offset, std::string_view bytes);
  // Flushes and puts the file in the target's place. On failure the replacement is abandoned
  // and the target is as it was.
  bool Commit();
  void Abandon();

 private:
  bool Fail(unsigned long error);

  void* m_temporary = nullptr;  // the temporary file's handle while a replacement runs
  std::wstring m_target;
  std::wstring m_temporaryPath;
  bool m_exists = false;
};
#endif
