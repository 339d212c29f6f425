#pragma once
// Reading an INI file whole, and replacing it whole so that a failed write leaves it as it was.
#include <optional>
#include <string>

struct ProfileFileContent {
  enum class State { Missing, Read, Unusable };  // Unusable: not a regular file, or unreadable
  State state = State::Missing;
  std::string bytes;
  int error = 0;  // errno of the failure that made it Unusable
};

ProfileFileContent ReadProfileFile(const std::string& path);

// Writes bytes to a new file beside path, flushes it to the disk and renames it over path, with
// the original's permission bits. A symbolic link is followed to the file it names. False, and
// nothing changed, when path is not a regular file, cannot be written, or any step fails; GetLastError() then gives the failing step's error.
bool ReplaceProfileFile(const std::string& path, const std::string& bytes);
