#include "tests/mixer/Spectrum.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tests/support/Fft.h"

namespace {

std::vector<double> Windowed(const std::vector<float>& signal) {
  const std::size_t n = signal.size();
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    out[i] = signal[i] * w;
  }
  return out;
}

using test_support::Fft;

}  // namespace

double ToneAmplitude(const std::vector<float>& signal, double hz, double rate) {
  const auto w = Windowed(signal);
  std::complex<double> sum = 0.0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double phase = -2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    sum += w[i] * std::complex<double>(std::cos(phase), std::sin(phase));
  }
  return 2.0 * std::abs(sum) / (0.35875 * static_cast<double>(signal.size()));
}

double UnwantedToToneDb(const std::vector<float>& signal, double hz, double rate, double guardHz) {
  std::size_t n = 1;
  while (n * 2 <= signal.size()) n *= 2;
  std::vector<float> head(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(n));
  const auto w = Windowed(head);
  std::vector<std::complex<double>> spectrum(w.begin(), w.end());
  Fft(spectrum);
  double tone = 0.0, unwanted = 0.0;
  for (std::size_t k = 1; k < n / 2; ++k) {
    const double f = static_cast<double>(k) * rate / static_cast<double>(n);
    const double power = std::norm(spectrum[k]);
    (std::abs(f - hz) <= guardHz ? tone : unwanted) += power;
  }
  return 10.0 * std::log10(unwanted / tone);
}

double ZeroCrossingFrequency(const std::vector<float>& signal, double rate) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = 1; i < signal.size(); ++i) {
    if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate / (last - first);
}
