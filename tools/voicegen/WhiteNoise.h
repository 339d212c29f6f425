#pragma once
// WAVE_NOISE1's sound: white noise with a triangular amplitude distribution over the whole
// 16-bit range, at a constant level of 7.7 dB below full scale (RMS), no fade.
#include <cstdint>
#include <vector>

namespace voicegen {

inline constexpr std::int32_t kNoiseSampleCount = 41454;  // 0.940 s
inline constexpr double kNoiseLevelDecibels = -7.7;

std::vector<std::int16_t> GenerateWhiteNoise();

}  // namespace voicegen
