#pragma once
// Reading an INI file whole. Writes replace it whole (platform/files/ReplaceFile.h), so that a
// failed write leaves it as it was.
#include <string>

struct ProfileFileContent {
  enum class State { Missing, Read, Unusable };  // Unusable: not a regular file, or unreadable
  State state = State::Missing;
  std::string bytes;
  int error = 0;  // errno of the failure that made it Unusable
};

// Never blocks: a FIFO, device or directory of that name is Unusable.
ProfileFileContent ReadProfileFile(const std::string& path);
