#pragma once
// What both built-in voices share: 16-bit mono PCM at 44100 samples per second.
#include <cstdint>

namespace voicegen {

inline constexpr std::uint32_t kSampleRate = 44100;
inline constexpr std::int32_t kFullScale = 32767;

}  // namespace voicegen
