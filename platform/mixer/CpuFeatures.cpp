#include "platform/mixer/CpuFeatures.h"

#include <cstdlib>
#include <string_view>

namespace {

bool PlainRequested() {
  const char* value = std::getenv("ORVEL_MIXER_PLAIN");
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace

#if defined(__x86_64__)
bool ProcessorHasAvx2Fma() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return has;
}
#else
bool ProcessorHasAvx2Fma() { return false; }
#endif

bool UseAvx2Fma() {
  static const bool use = ProcessorHasAvx2Fma() && !PlainRequested();
  return use;
}
