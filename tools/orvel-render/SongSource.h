#pragma once
// Reading a song's bytes as they are, from a file or from standard input ("-").
#include <optional>
#include <string>

// The whole content, or nothing with error set to one line naming the problem.
std::optional<std::string> ReadSongBytes(const std::string& path, std::string& error);
