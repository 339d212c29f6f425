#pragma once
// Eight floats at a time through the GNU vector extension: SSE pairs in the portable build, one
// AVX register in the copies compiled for processors that have it, without intrinsics.
#include <cstring>

// The 32-byte vectors only live inside loops that are inlined into each copy; no call passes one,
// so the ABI note GCC gives for them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

using Float8 = float __attribute__((vector_size(32)));
using Float4 = float __attribute__((vector_size(16)));
using Int8 = int __attribute__((vector_size(32)));

// Lanes of a and b (b's numbered from 8) picked into one vector, as each compiler spells it.
template <int... Lanes>
[[gnu::always_inline]] inline Float8 Shuffle8(const Float8& a, const Float8& b) {
  static_assert(sizeof...(Lanes) == 8);
#if defined(__clang__)
  return __builtin_shufflevector(a, b, Lanes...);
#else
  return __builtin_shuffle(a, b, Int8{Lanes...});
#endif
}

[[gnu::always_inline]] inline Float8 Load8(const float* p) {
  Float8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void Store8(float* p, const Float8& v) {
  std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline Float8 Splat8(float x) { return Float8{x, x, x, x, x, x, x, x}; }

[[gnu::always_inline]] inline float Sum8(const Float8& v) {
  Float4 low, high;
  std::memcpy(&low, &v, sizeof low);
  std::memcpy(&high, reinterpret_cast<const char*>(&v) + sizeof low, sizeof high);
  const Float4 pairs = low + high;
  return (pairs[0] + pairs[2]) + (pairs[1] + pairs[3]);
}
