#pragma once
// A run of taps slid along a signal: out[m] = sum over i of taps[i] * in[m + i], for
// m = 0 .. count - 1. The filters that make a voice's levels and bring the fast bus down to the
// output rate are all this. tapCount is a multiple of 8; in[0 .. count + tapCount - 1] is read.
#include <cstddef>

void Correlate(const float* in, const float* taps, std::size_t tapCount, float* out,
               std::size_t count);
// The same added to out.
void CorrelateAdd(const float* in, const float* taps, std::size_t tapCount, float* out,
                  std::size_t count);

// The same for taps that read the same backwards (taps[i] == taps[tapCount - 1 - i]), of any
// count: each pair of taps weighs the sum of its two samples, so a pair costs one multiply-add
// and the processor's adder takes the other half. Adds to out when `add`.
void CorrelateSymmetric(const float* in, const float* taps, std::size_t tapCount, float* out,
                        std::size_t count, bool add);
