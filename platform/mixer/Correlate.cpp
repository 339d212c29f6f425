#include "platform/mixer/Correlate.h"

#include "platform/mixer/CpuFeatures.h"
#include "platform/mixer/Float8.h"

namespace {

// 32 outputs at a time, each tap splat once and met with four windows; every output keeps two
// partial sums (even and odd taps), so that a sum waits on half as many steps and its rounding
// grows more slowly.
template <bool Add>
[[gnu::always_inline]] inline void CorrelateLoop(const float* in, const float* taps,
                                                 std::size_t tapCount, float* out,
                                                 std::size_t count) {
  std::size_t m = 0;
  for (; m + 32 <= count; m += 32) {
    // Named sums rather than an array, so that they stay in registers.
    Float8 e0{}, e1{}, e2{}, e3{}, o0{}, o1{}, o2{}, o3{};
    const float* x = in + m;
    for (std::size_t i = 0; i < tapCount; i += 2) {
      // A scalar times a vector: the compiler broadcasts it from memory.
      const float c0 = taps[i];
      const float c1 = taps[i + 1];
      const float* y = x + i;
      e0 += c0 * Load8(y);
      e1 += c0 * Load8(y + 8);
      e2 += c0 * Load8(y + 16);
      e3 += c0 * Load8(y + 24);
      o0 += c1 * Load8(y + 1);
      o1 += c1 * Load8(y + 9);
      o2 += c1 * Load8(y + 17);
      o3 += c1 * Load8(y + 25);
    }
    float* o = out + m;
    if constexpr (Add) {
      Store8(o, Load8(o) + (e0 + o0));
      Store8(o + 8, Load8(o + 8) + (e1 + o1));
      Store8(o + 16, Load8(o + 16) + (e2 + o2));
      Store8(o + 24, Load8(o + 24) + (e3 + o3));
    } else {
      Store8(o, e0 + o0);
      Store8(o + 8, e1 + o1);
      Store8(o + 16, e2 + o2);
      Store8(o + 24, e3 + o3);
    }
  }
  for (; m + 8 <= count; m += 8) {
    Float8 even{}, odd{};
    const float* x = in + m;
    for (std::size_t i = 0; i < tapCount; i += 2) {
      even += taps[i] * Load8(x + i);
      odd += taps[i + 1] * Load8(x + i + 1);
    }
    Store8(out + m, Add ? Load8(out + m) + (even + odd) : even + odd);
  }
  for (; m < count; ++m) {
    float even = 0.0f, odd = 0.0f;
    for (std::size_t i = 0; i < tapCount; i += 2) {
      even += taps[i] * in[m + i];
      odd += taps[i + 1] * in[m + i + 1];
    }
    out[m] = Add ? out[m] + (even + odd) : even + odd;
  }
}

// 64 outputs at a time: each pair's tap splat once and met with eight windows from either end.
template <bool Add>
[[gnu::always_inline]] inline void SymmetricLoop(const float* in, const float* taps,
                                                 std::size_t tapCount, float* out,
                                                 std::size_t count) {
  const std::size_t pairs = tapCount / 2;
  const bool middle = tapCount % 2 != 0;
  std::size_t m = 0;
  for (; m + 64 <= count; m += 64) {
    Float8 a0{}, a1{}, a2{}, a3{}, a4{}, a5{}, a6{}, a7{};
    const float* x = in + m;
    for (std::size_t i = 0; i < pairs; ++i) {
      const float c = taps[i];
      const float* p = x + i;
      const float* q = x + (tapCount - 1 - i);
      a0 += c * (Load8(p) + Load8(q));
      a1 += c * (Load8(p + 8) + Load8(q + 8));
      a2 += c * (Load8(p + 16) + Load8(q + 16));
      a3 += c * (Load8(p + 24) + Load8(q + 24));
      a4 += c * (Load8(p + 32) + Load8(q + 32));
      a5 += c * (Load8(p + 40) + Load8(q + 40));
      a6 += c * (Load8(p + 48) + Load8(q + 48));
      a7 += c * (Load8(p + 56) + Load8(q + 56));
    }
    if (middle) {
      const float c = taps[pairs];
      const float* p = x + pairs;
      a0 += c * Load8(p);
      a1 += c * Load8(p + 8);
      a2 += c * Load8(p + 16);
      a3 += c * Load8(p + 24);
      a4 += c * Load8(p + 32);
      a5 += c * Load8(p + 40);
      a6 += c * Load8(p + 48);
      a7 += c * Load8(p + 56);
    }
    // Named stores rather than an array of the sums, which would keep them on the stack.
    float* o = out + m;
    if constexpr (Add) {
      a0 += Load8(o);
      a1 += Load8(o + 8);
      a2 += Load8(o + 16);
      a3 += Load8(o + 24);
      a4 += Load8(o + 32);
      a5 += Load8(o + 40);
      a6 += Load8(o + 48);
      a7 += Load8(o + 56);
    }
    Store8(o, a0);
    Store8(o + 8, a1);
    Store8(o + 16, a2);
    Store8(o + 24, a3);
    Store8(o + 32, a4);
    Store8(o + 40, a5);
    Store8(o + 48, a6);
    Store8(o + 56, a7);
  }
  for (; m + 8 <= count; m += 8) {
    Float8 sum{};
    const float* x = in + m;
    for (std::size_t i = 0; i < pairs; ++i)
      sum += taps[i] * (Load8(x + i) + Load8(x + (tapCount - 1 - i)));
    if (middle) sum += taps[pairs] * Load8(x + pairs);
    Store8(out + m, Add ? Load8(out + m) + sum : sum);
  }
  for (; m < count; ++m) {
    float sum = 0.0f;
    const float* x = in + m;
    for (std::size_t i = 0; i < pairs; ++i) sum += taps[i] * (x[i] + x[tapCount - 1 - i]);
    if (middle) sum += taps[pairs] * x[pairs];
    out[m] = Add ? out[m] + sum : sum;
  }
}

template <bool Add>
void SymmetricPlain(const float* in, const float* taps, std::size_t tapCount, float* out,
                    std::size_t count) {
  SymmetricLoop<Add>(in, taps, tapCount, out, count);
}

#if defined(__x86_64__)
template <bool Add>
[[gnu::target("arch=x86-64-v3")]] void SymmetricAvx(const float* in, const float* taps,
                                                    std::size_t tapCount, float* out,
                                                    std::size_t count) {
  SymmetricLoop<Add>(in, taps, tapCount, out, count);
}
#endif

template <bool Add>
void CorrelatePlain(const float* in, const float* taps, std::size_t tapCount, float* out,
                    std::size_t count) {
  CorrelateLoop<Add>(in, taps, tapCount, out, count);
}

#if defined(__x86_64__)
template <bool Add>
[[gnu::target("arch=x86-64-v3")]] void CorrelateAvx(const float* in, const float* taps,
                                                    std::size_t tapCount, float* out,
                                                    std::size_t count) {
  CorrelateLoop<Add>(in, taps, tapCount, out, count);
}
#endif

template <bool Add>
void Dispatch(const float* in, const float* taps, std::size_t tapCount, float* out,
              std::size_t count) {
#if defined(__x86_64__)
  if (UseAvx2Fma()) return CorrelateAvx<Add>(in, taps, tapCount, out, count);
#endif
  CorrelatePlain<Add>(in, taps, tapCount, out, count);
}

}  // namespace

void Correlate(const float* in, const float* taps, std::size_t tapCount, float* out,
               std::size_t count) {
  Dispatch<false>(in, taps, tapCount, out, count);
}

void CorrelateAdd(const float* in, const float* taps, std::size_t tapCount, float* out,
                  std::size_t count) {
  Dispatch<true>(in, taps, tapCount, out, count);
}

void CorrelateSymmetric(const float* in, const float* taps, std::size_t tapCount, float* out,
                        std::size_t count, bool add) {
#if defined(__x86_64__)
  if (UseAvx2Fma()) {
    return add ? SymmetricAvx<true>(in, taps, tapCount, out, count)
               : SymmetricAvx<false>(in, taps, tapCount, out, count);
  }
#endif
  return add ? SymmetricPlain<true>(in, taps, tapCount, out, count)
             : SymmetricPlain<false>(in, taps, tapCount, out, count);
}
