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
#include <vector>

class SincKernels {
 public:
  static constexpr int kScaleCount = 5;
  static constexpr int kPhases = 256;
  static constexpr int kBaseTaps = 24;
  static constexpr int kMaxTaps = 2 * kBaseTaps;

  static float Scale(int index) { return 1.0f + 0.25f * static_cast<float>(index); }
  // kBaseTaps * Scale(index), rounded to a multiple of 8 (halves up): 24, 32, 40, 40, 48.
  static constexpr int TapsOf(int index) { return (kBaseTaps * (4 + index) / 4 + 4) / 8 * 8; }
  // The narrowest kernel that still suppresses aliasing at `ratio` input samples per output sample.
  static int IndexForRatio(double ratio);

  // Built once, before any audio thread runs (the mixer's constructor touches it).
  static const SincKernels& Get();

  int Taps(int index) const { return m_taps[index]; }
  // Row for phase p in [0, kPhases): Taps() coefficients, then Taps() differences to row p + 1.
  // Coefficient j weighs the input sample at offset j - Taps()/2 + 1 from the integer position.
  const float* Row(int index, int phase) const {
    return m_tables[index].data() + static_cast<std::size_t>(phase) * 2 * m_taps[index];
  }

 private:
  SincKernels();
  std::array<int, kScaleCount> m_taps{};
  std::array<std::vector<float>, kScaleCount> m_tables;
};

// The modified Bessel function of the first kind, order 0 (for Kaiser windows), for x <= 12.
double BesselI0(double x);
// The same for many arguments at once, much faster than one by one; out may be x itself.
void BesselI0(std::span<const double> x, std::span<double> out);
