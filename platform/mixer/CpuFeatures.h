#pragma once
// Whether the processor runs the AVX2 + FMA copies of the hot loops. Chosen by hand at run time
// rather than through an ifunc, whose resolver would run before the sanitizers are ready.

#if defined(__x86_64__)
inline bool HasAvx2Fma() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return has;
}
#else
inline bool HasAvx2Fma() { return false; }
#endif
