#pragma once
// Opening the files orvel-render reads: only regular files, and never waiting on the open (a
// FIFO given by mistake would otherwise hang the tool until something writes to it).
#include <optional>
#include <string>

#include "platform/files/UniqueFd.h"

// The file open for reading, or nothing with error set to why not ("is a FIFO, ...").
std::optional<UniqueFd> OpenInputFile(const std::string& path, std::string& error);

// Nothing when path may be written (a regular file or no file yet); otherwise why not.
// Checked before anything is rendered; the replacement itself refuses such a file again.
std::optional<std::string> OutputFileProblem(const std::string& path);
