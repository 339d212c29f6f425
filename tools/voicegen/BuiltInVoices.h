#pragma once
// The two voices built into the program, as complete RIFF WAVE files.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace voicegen {

inline constexpr std::size_t kPsg1FileSize = 263184;
inline constexpr std::size_t kNoise1FileSize = 82952;

std::vector<std::uint8_t> BuildPsg1Wave();
std::vector<std::uint8_t> BuildNoise1Wave();

struct BuiltInVoice {
  std::string_view name;  // resource name; the file is <name>.wav
  std::vector<std::uint8_t> (*build)();
};

std::span<const BuiltInVoice> BuiltInVoiceList();

}  // namespace voicegen
