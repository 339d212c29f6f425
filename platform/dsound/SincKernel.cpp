#include "platform/dsound/SincKernel.h"

#include <cmath>
#include <numbers>

namespace {

// About 80 dB of stopband attenuation with the 32-tap kernel.
constexpr double kKaiserBeta = 8.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

}  // namespace

double BesselI0(double x) {
  // The series sum of ((x/2)^k / k!)^2, with 1/k^2 from a table: the kernels take tens of
  // thousands of these at start-up.
  static constexpr auto kInverseSquares = [] {
    std::array<double, 64> table{};
    for (std::size_t k = 1; k < table.size(); ++k) table[k] = 1.0 / static_cast<double>(k * k);
    return table;
  }();
  const double quarterSquare = x * x / 4.0;
  double sum = 1.0;
  double term = 1.0;
  for (std::size_t k = 1; k < kInverseSquares.size(); ++k) {
    term *= quarterSquare * kInverseSquares[k];
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

int SincKernels::IndexForRatio(double ratio) {
  if (ratio <= 1.0) return 0;
  const int index = static_cast<int>(std::ceil((ratio - 1.0) * 4.0 - 1e-9));
  return index < kScaleCount ? index : kScaleCount - 1;
}

const SincKernels& SincKernels::Get() {
  static const SincKernels kernels;
  return kernels;
}

SincKernels::SincKernels() {
  const double windowNorm = BesselI0(kKaiserBeta);
  for (int index = 0; index < kScaleCount; ++index) {
    const double scale = Scale(index);
    const int taps = static_cast<int>(std::lround(kBaseTaps * scale / 8.0)) * 8;
    const double halfWidth = taps / 2.0;
    m_taps[index] = taps;

    // kPhases + 1 rows of plain coefficients; the last one only feeds the differences.
    std::vector<double> rows(static_cast<std::size_t>(kPhases + 1) * taps);
    for (int phase = 0; phase <= kPhases; ++phase) {
      const double frac = static_cast<double>(phase) / kPhases;
      double sum = 0.0;
      for (int j = 0; j < taps; ++j) {
        const double t = (j - taps / 2 + 1) - frac;
        const double u = t / halfWidth;
        const double window = u * u < 1.0 ? BesselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / windowNorm : 0.0;
        // At scale 1 the integer offsets are exact zeros, so an unpitched voice passes unchanged.
        const bool exactZero = index == 0 && phase % kPhases == 0 && t != 0.0;
        const double value = exactZero ? 0.0 : Sinc(t / scale) / scale * window;
        rows[static_cast<std::size_t>(phase) * taps + j] = value;
        sum += value;
      }
      // Unity gain at 0 Hz for every phase.
      for (int j = 0; j < taps; ++j) rows[static_cast<std::size_t>(phase) * taps + j] /= sum;
    }

    auto& table = m_tables[index];
    table.resize(static_cast<std::size_t>(kPhases) * 2 * taps);
    for (int phase = 0; phase < kPhases; ++phase) {
      float* out = table.data() + static_cast<std::size_t>(phase) * 2 * taps;
      const double* row = rows.data() + static_cast<std::size_t>(phase) * taps;
      const double* next = row + taps;
      for (int j = 0; j < taps; ++j) {
        out[j] = static_cast<float>(row[j]);
        out[taps + j] = static_cast<float>(next[j] - row[j]);
      }
    }
  }
}
