#pragma once
// 16-bit sine tones for the tests that play voices.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace test_support {

// A sine of `hz` at `rate` frames per second, scaled to `amplitude` of full scale.
inline std::vector<std::int16_t> Sine(double hz, std::uint32_t rate, std::size_t frames,
                                      double amplitude = 0.5) {
  std::vector<std::int16_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = static_cast<std::int16_t>(
        std::lround(32767.0 * amplitude *
                    std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  }
  return samples;
}

}  // namespace test_support
