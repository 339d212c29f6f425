#pragma once
// Windowed-sinc interpolation kernels, tabulated by phase, for the mixer's resampler.
//
// Every level a voice is read from is band-limited with a wide margin (the upsampled copy holds
// nothing above a quarter of its rate; a level read for the fast bus needs to be clean only up
// to a quarter of that bus's rate), so a short kernel with a wide transition does: 16 taps,
// at least 100 dB down where an image or alias would come back. Kernel 0 serves every read of
// the upsampled copy and a level read for the fast bus at 0.71 to 1 of its rate; kernel 1 a
// level read at 0.5 to 0.71 of it, where the images lie further off. Each phase row holds the
// taps followed by their differences to the next row, so a fractional phase is a linear blend
// of two rows.
#include <array>
#include <cstddef>
#include <span>

class SincKernels {
 public:
  static constexpr int kKernelCount = 2;
  static constexpr int kPhases = 256;
  static constexpr int kTaps = 16;
  static constexpr int kMaxTaps = kTaps;

  // Where each kernel passes to and where it stops from, in cycles per input sample, and its
  // Kaiser window's beta.
  struct Design {
    double pass;
    double stop;
    double beta;
  };
  static constexpr std::array<Design, kKernelCount> kDesigns{Design{0.318, 0.75, 10.2},
                                                             Design{0.45, 1.061, 12.0}};
  // The read rate (in input samples per sample of the bus) at and above which kernel 0 serves.
  static constexpr double kWideReadRatio = 0.7072;

  static constexpr int TapsOf(int /*index*/) { return kTaps; }
  // The kernel for a level read at `ratio` input samples per sample of the fast bus (0.5 to 1),
  // or for the upsampled copy (any ratio; pass 1).
  static int IndexForRatio(double ratio) { return ratio >= kWideReadRatio ? 0 : 1; }

  // The tables the mixer reads: built once, before any audio thread runs (the mixer's
  // constructor touches them), and never destroyed.
  static const SincKernels& Get();
  // Builds a copy of its own (Get's is the one to use; this is for measuring the cost).
  SincKernels();

  int Taps(int index) const { return TapsOf(index); }
  // Row for phase p in [0, kPhases): kTaps coefficients, then kTaps differences to row p + 1.
  // Coefficient j weighs the input sample at offset j - kTaps/2 + 1 from the integer position.
  const float* Row(int index, int phase) const {
    return m_tables.data() +
           (static_cast<std::size_t>(index) * kPhases + static_cast<std::size_t>(phase)) * 2 *
               kTaps;
  }

 private:
  // A plain array rather than vectors, so that the object has nothing to destroy (see Get).
  std::array<float, static_cast<std::size_t>(kKernelCount) * kPhases * 2 * kTaps> m_tables{};
};

// The modified Bessel function of the first kind, order 0 (for Kaiser windows), for x <= 12.
double BesselI0(double x);
// The same for many arguments at once, 2.3 times as fast as one by one; out may be x itself.
void BesselI0(std::span<const double> x, std::span<double> out);
