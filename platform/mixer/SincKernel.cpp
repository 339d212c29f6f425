#include "platform/mixer/SincKernel.h"

#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {

// 1 / (k!)^2, the coefficients of I0 as a power series in x^2 / 4.
constexpr int kBesselTerms = 28;
constexpr auto kBesselCoefficients = [] {
  std::array<double, kBesselTerms> c{};
  double factorial = 1.0;
  for (int k = 0; k < kBesselTerms; ++k) {
    if (k > 0) factorial *= k;
    c[k] = 1.0 / (factorial * factorial);
  }
  return c;
}();

}  // namespace

double BesselI0(double x) {
  // A fixed number of terms by Horner's rule. Exact to double precision for x <= 12; the
  // windows here use 12 at most.
  const double q = x * x / 4.0;
  double sum = kBesselCoefficients[kBesselTerms - 1];
  for (int k = kBesselTerms - 2; k >= 0; --k) sum = sum * q + kBesselCoefficients[k];
  return sum;
}

void BesselI0(std::span<const double> x, std::span<double> out) {
  // Several Horner chains side by side, two to a register: one chain waits on its own previous
  // step, four registers of them keep the arithmetic units busy.
  using Double2 = double __attribute__((vector_size(16)));
  constexpr std::size_t kRegisters = 4;
  constexpr std::size_t kLanes = 2 * kRegisters;
  std::size_t i = 0;
  for (; i + kLanes <= x.size(); i += kLanes) {
    Double2 q[kRegisters];
    Double2 sum[kRegisters];
    for (std::size_t r = 0; r < kRegisters; ++r) {
      const Double2 v = {x[i + 2 * r], x[i + 2 * r + 1]};
      q[r] = v * v * 0.25;
      sum[r] = Double2{1.0, 1.0} * kBesselCoefficients[kBesselTerms - 1];
    }
    for (int k = kBesselTerms - 2; k >= 0; --k) {
#pragma GCC unroll 4
      for (std::size_t r = 0; r < kRegisters; ++r) sum[r] = sum[r] * q[r] + kBesselCoefficients[k];
    }
    for (std::size_t r = 0; r < kRegisters; ++r) {
      out[i + 2 * r] = sum[r][0];
      out[i + 2 * r + 1] = sum[r][1];
    }
  }
  for (; i < x.size(); ++i) out[i] = BesselI0(x[i]);
}

// Nothing to destroy, so exit runs no destructor for the tables: an output still mixing as the
// program exits (a device it never released) keeps reading valid memory.
static_assert(std::is_trivially_destructible_v<SincKernels>);

const SincKernels& SincKernels::Get() {
  static const SincKernels kernels;
  return kernels;
}

SincKernels::SincKernels() {
  constexpr int half = kTaps / 2;
  for (int index = 0; index < kKernelCount; ++index) {
    const Design& design = kDesigns[static_cast<std::size_t>(index)];
    // The cut-off halfway through the transition: sin(2 pi fc t) / (pi t) under the window.
    const double cutOff = (design.pass + design.stop) / 2.0;
    const double windowNorm = BesselI0(design.beta);

    // Tap j of phase p sits at t = (j - half + 1) - p / kPhases, so every (tap, phase) lands on
    // the grid t = m / kPhases with |m| <= half * kPhases, and the windowed sinc is even in t:
    // each value is made once, on that half grid. The Kaiser window's Bessel arguments first,
    // then all the Bessel values in one pass.
    const int gridSize = half * kPhases + 1;
    const double halfGrid = static_cast<double>(half) * kPhases;
    std::vector<double> window(static_cast<std::size_t>(gridSize));
    for (int m = 0; m < gridSize; ++m) {
      const double u = m / halfGrid;
      window[static_cast<std::size_t>(m)] = u < 1.0 ? design.beta * std::sqrt(1.0 - u * u) : 0.0;
    }
    BesselI0(window, window);
    std::vector<double> values(static_cast<std::size_t>(gridSize));
    for (int m = 0; m < gridSize; ++m) {
      // The window's ends are zero.
      const double w = m < gridSize - 1 ? window[static_cast<std::size_t>(m)] / windowNorm : 0.0;
      const double t = static_cast<double>(m) / kPhases;
      values[static_cast<std::size_t>(m)] =
          m == 0 ? 2.0 * cutOff * w
                 : std::sin(2.0 * std::numbers::pi * cutOff * t) / (std::numbers::pi * t) * w;
    }

    // kPhases + 1 rows of plain coefficients; the last one only feeds the differences.
    std::vector<double> rows(static_cast<std::size_t>(kPhases + 1) * kTaps);
    for (int phase = 0; phase <= kPhases; ++phase) {
      double* row = rows.data() + static_cast<std::size_t>(phase) * kTaps;
      double sum = 0.0;
      for (int j = 0; j < kTaps; ++j) {
        const int m = (j - half + 1) * kPhases - phase;
        row[j] = values[static_cast<std::size_t>(m < 0 ? -m : m)];
        sum += row[j];
      }
      // Unity gain at 0 Hz for every phase.
      for (int j = 0; j < kTaps; ++j) row[j] /= sum;
    }

    for (int phase = 0; phase < kPhases; ++phase) {
      float* out =
          m_tables.data() +
          (static_cast<std::size_t>(index) * kPhases + static_cast<std::size_t>(phase)) * 2 * kTaps;
      const double* row = rows.data() + static_cast<std::size_t>(phase) * kTaps;
      const double* next = row + kTaps;
      for (int j = 0; j < kTaps; ++j) {
        out[j] = static_cast<float>(row[j]);
        out[kTaps + j] = static_cast<float>(next[j] - row[j]);
      }
    }
  }
}
