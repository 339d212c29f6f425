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
