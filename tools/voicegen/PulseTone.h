#pragma once
// WAVE_PSG1's sound: a band-limited quarter-duty pulse near middle C through a resonance that
// rings after every edge, starting at full scale and dying away by about 10 dB per second.
#include <cstdint>
#include <vector>

namespace voicegen {

inline constexpr std::int32_t kPulseSampleCount = 131432;  // 2.980 s
// Ten periods take exactly 1677 samples: a period of 167.7 samples, 262.97 Hz.
inline constexpr std::int32_t kPulseCycleSamples = 1677;
inline constexpr std::int32_t kPulseCyclePeriods = 10;

std::vector<std::int16_t> GeneratePulseTone();

// The level in dB relative to the start, at a time in seconds from the start.
double PulseDecayDecibels(double seconds);

}  // namespace voicegen
