#pragma once
// Windowed-sinc interpolation kernels, tabulated by phase, for the mixer's resampler.
//
// Kernel i low-passes at the input's Nyquist frequency divided by Scale(i) (1, 1.25 ... 2), so the
// same tables both interpolate (scale 1) and decimate by up to 2 without aliasing. Each phase row
// holds the taps followed by their differences to the next row, so a fractional phase is a
// linear blend of two rows.
#include <array>
#include <cstddef>
#include <span>

class SincKernels {
 public:
  static constexpr int kScaleCount = 5;
  static constexpr int kPhases = 256;
  static constexpr int kBaseTaps = 24;
  static constexpr int kMaxTaps = 2 * kBaseTaps;

 private:
  // kBaseTaps * Scale(i), rounded to a multiple of 8 (halves up): 24, 32, 40, 40, 48.
  static constexpr auto kTaps = [] {
    std::array<int, kScaleCount> taps{};
    for (int i = 0; i < kScaleCount; ++i) taps[i] = (kBaseTaps * (4 + i) / 4 + 4) / 8 * 8;
    return taps;
  }();
  // Where each kernel's rows start in the one array that holds them all.
  static constexpr auto kTableStart = [] {
    std::array<std::size_t, kScaleCount + 1> start{};
    for (int i = 0; i < kScaleCount; ++i) start[i + 1] = start[i] + std::size_t{kPhases} * 2 * kTaps[i];
    return start;
  }();

 public:
  static float Scale(int index) { return 1.0f + 0.25f * static_cast<float>(index); }
  static constexpr int TapsOf(int index) { return kTaps[index]; }
  // The narrowest kernel that still suppresses aliasing at `ratio` input samples per output sample.
  static int IndexForRatio(double ratio);

  // The tables the mixer reads: built once, before any audio thread runs (the mixer's
  // constructor touches them), and never destroyed.
  static const SincKernels& Get();
  // Builds a copy of its own (Get's is the one to use; this is for measuring the cost).
  SincKernels();

  int Taps(int index) const { return TapsOf(index); }
  // Row for phase p in [0, kPhases): Taps() coefficients, then Taps() differences to row p + 1.
  // Coefficient j weighs the input sample at offset j - Taps()/2 + 1 from the integer position.
  const float* Row(int index, int phase) const {
    return m_tables.data() + kTableStart[index] + static_cast<std::size_t>(phase) * 2 * TapsOf(index);
  }

 private:
  // A plain array rather than vectors, so that the object has nothing to destroy (see Get).
  std::array<float, kTableStart[kScaleCount]> m_tables{};
};

// The modified Bessel function of the first kind, order 0 (for Kaiser windows), for x <= 12.
double BesselI0(double x);
// The same for many arguments at once, 2.3 times as fast as one by one; out may be x itself.
void BesselI0(std::span<const double> x, std::span<double> out);
