#pragma once
// Small measuring tools for the voice tests: single-frequency DFT, a radix-2 FFT, levels in dB.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "tests/support/Fft.h"

namespace voicetest {

inline constexpr double kSampleRate = 44100.0;
inline constexpr double kFullScale = 32767.0;

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

// Amplitude of the component at `cyclesPerSample` over the span; with a Hann window when asked.
inline double Amplitude(std::span<const std::int16_t> x, double cyclesPerSample,
                        bool hann = false) {
  std::complex<double> sum = 0.0;
  double weight = 0.0;
  const double n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w =
        hann ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / n)
             : 1.0;
    sum += w * x[i] *
           std::polar(1.0, -2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i));
    weight += w;
  }
  return 2.0 * std::abs(sum) / weight;
}

inline double Peak(std::span<const std::int16_t> x) {
  int peak = 0;
  for (std::int16_t v : x) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

inline double Rms(std::span<const std::int16_t> x) {
  double sum = 0.0;
  for (std::int16_t v : x) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(x.size()));
}

using test_support::Fft;

// Averaged power spectrum (Welch: Hann windows of `size` samples, half overlapping), bins
// 0..size/2.
inline std::vector<double> PowerSpectrum(std::span<const std::int16_t> x, std::size_t size) {
  std::vector<double> power(size / 2 + 1, 0.0);
  int segments = 0;
  for (std::size_t start = 0; start + size <= x.size(); start += size / 2, ++segments) {
    std::vector<std::complex<double>> frame(size);
    for (std::size_t i = 0; i < size; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                            static_cast<double>(size));
      frame[i] = w * x[start + i];
    }
    Fft(frame);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] += std::norm(frame[k]);
  }
  for (double& p : power) p /= segments;
  return power;
}

}  // namespace voicetest
