#pragma once
// The half-band low-pass that makes each decimated level of a voice: pass to 0.21, stop from 0.29
// of the input rate, about 100 dB down, so each level is clean to 0.42 of its own rate.
#include <array>
#include <cstddef>

class HalfBandFilter {
 public:
  static constexpr int kReach = 41;  // odd: the outermost taps are non-zero
  static constexpr std::size_t kOddTaps = (kReach + 1) / 2;

  // Built on first use; nothing to destroy.
  static const HalfBandFilter& Get();

  // Only every other tap of a half-band filter is non-zero besides the centre: taps[k] weighs the
  // input samples at offsets -(2k + 1) and 2k + 1.
  std::array<float, kOddTaps> taps{};
  float centre = 0.5f;
  // The odd taps as one window over the odd input samples: odd[kOddTaps + j] for
  // j = -kOddTaps .. kOddTaps - 1 sits at offset 2j + 1 from the centre. Padded with zeros to a
  // multiple of 8.
  std::array<float, (2 * kOddTaps + 7) / 8 * 8> odd{};

 private:
  HalfBandFilter();
};
