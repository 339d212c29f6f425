/*
 * Replaces a vector of samples with its unscaled forward transform: a reordering pass, then
 * butterflies over blocks of doubling length.
 */
#pragma once
// In-place radix-2 FFT for the tests that measure sound; the size must be a power of two.
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace test_support {

inline void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // j is i with its bits reversed, counted up from the top bit: for n = 8, i = 1 gives j = 4 and i
  // = 3 gives 6.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Without the i < j test each pair would be swapped twice and end up where it began.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step =
        std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t start = 0; start < n; start += length) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = a[start + k];
        const std::complex<double> odd = a[start + k + length / 2] * w;
        a[start + k] = even + odd;
        a[start + k + length / 2] = even - odd;
        w *= step;
      }
    }
  }
}

}  // namespace test_support
