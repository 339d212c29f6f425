#pragma once
// The steep low-pass at a quarter of its rate that every change of rate by two in the mixer goes
// through: flat to 0.225 of the rate (0.9 of the lower rate's Nyquist frequency) within
// 0.003 dB, and 100 dB down from 0.25 (that Nyquist frequency) on. It halves a voice's rate for
// the decimated levels without aliasing, doubles it for the upsampled copy without images, and
// brings the voices mixed at twice the output rate down to it. So whatever lies within 0.9 of the
// lower Nyquist frequency passes untouched, and nothing above that frequency comes back below it.
#include <array>
#include <cstddef>

class SharpHalfFilter {
 public:
  // Taps at offsets -kReach .. kReach of the higher rate; even, so that halving the rate delays
  // by kReach / 2 whole samples of the lower one.
  static constexpr int kReach = 124;
  static constexpr int kEvenTaps = kReach + 1;  // offsets -kReach, -kReach + 2 .. kReach
  static constexpr int kOddTaps = kReach;       // offsets -kReach + 1 .. kReach - 1
  // The taps as runs for Correlate, padded with zeros to a multiple of 8.
  static constexpr std::size_t kRunLength = (kReach + 1 + 7) / 8 * 8;

  // Built on first use; nothing to destroy.
  static const SharpHalfFilter& Get();

  // Halving the rate: output m is the sum over k of tap(k) x[2m + k], the taps summing to one.
  // decimateEven[i] is the tap at offset 2i - kReach, decimateOdd[i] the one at 2i - kReach + 1.
  std::array<float, kRunLength> decimateEven{};
  std::array<float, kRunLength> decimateOdd{};
  // Doubling it: output 2m is the sum over i of interpolateEven[i] x[m + i - kReach / 2], output
  // 2m + 1 the sum of interpolateOdd[i] x[m + 1 + i - kReach / 2]; each run sums to one.
  std::array<float, kRunLength> interpolateEven{};
  std::array<float, kRunLength> interpolateOdd{};

  // The filter's taps in double, tap(k) for k = -kReach .. kReach at [k + kReach], summing to one
  // (what the runs above are made of).
  std::array<double, 2 * kReach + 1> taps{};

 private:
  SharpHalfFilter();
};
