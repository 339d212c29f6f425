#pragma once
// How clean a rendered tone is: the power of everything that is not at one of the wanted
// frequencies against the power that is, from one long FFT under a Kaiser window. With beta 20
// the window's side lobes lie some 190 dB down, so the measure itself reaches far below the
// limits the tests check (the window of the other spectrum tests stops near -92 dB).
#include <cmath>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "tests/support/Fft.h"

namespace test_support {

// I0 by its power series, summed until the terms no longer count.
inline double PurityBesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; term > 1e-17 * sum; ++k) {
    term *= (x / 2.0) * (x / 2.0) / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// Frequencies within this many bins of a wanted one count as wanted: the window's main lobe
// reaches 6.4 bins either side.
inline constexpr double kPurityGuardBins = 9.0;

// Every multiple of `fundamental` below `below` (the harmonics of a periodic voice).
inline std::vector<double> Harmonics(double fundamental, double below) {
  std::vector<double> out;
  for (double f = fundamental; f < below; f += fundamental) out.push_back(f);
  return out;
}

// 10 log10(unwanted / wanted) over the first power-of-two frames of `signal` (sampled at
// `rate`), from 0 Hz to half the rate.
inline double UnwantedDb(std::span<const float> signal, double rate,
                         std::span<const double> wanted) {
  std::size_t n = 1;
  while (n * 2 <= signal.size()) n *= 2;
  constexpr double kBeta = 20.0;
  const double norm = PurityBesselI0(kBeta);
  std::vector<std::complex<double>> spectrum(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double u = (2.0 * static_cast<double>(i) + 1.0) / static_cast<double>(n) - 1.0;
    spectrum[i] = signal[i] * PurityBesselI0(kBeta * std::sqrt(1.0 - u * u)) / norm;
  }
  Fft(spectrum);
  const double binHz = rate / static_cast<double>(n);
  std::vector<bool> isWanted(n / 2 + 1, false);
  for (const double f : wanted) {
    const double centre = f / binHz;
    const auto low = static_cast<std::ptrdiff_t>(std::ceil(centre - kPurityGuardBins));
    const auto high = static_cast<std::ptrdiff_t>(std::floor(centre + kPurityGuardBins));
    for (std::ptrdiff_t k = low < 0 ? 0 : low; k <= high && k <= static_cast<std::ptrdiff_t>(n / 2);
         ++k) {
      isWanted[static_cast<std::size_t>(k)] = true;
    }
  }
  double wantedPower = 0.0, unwantedPower = 0.0;
  for (std::size_t k = 0; k <= n / 2; ++k)
    (isWanted[k] ? wantedPower : unwantedPower) += std::norm(spectrum[k]);
  return 10.0 * std::log10(unwantedPower / wantedPower);
}

}  // namespace test_support
