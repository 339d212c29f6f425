// The mixer's stages apart from its voices: the kernel tables made once per start, and the
// output stage (clearing, summing no voice, saturating) that every pull runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/mixer/SincKernel.h"
#include "platform/mixer/SoftwareMixer.h"

namespace {

constexpr std::size_t kPeriodFrames = 768;  // 16 ms at 48 kHz

void BM_BuildKernelTables(benchmark::State& state) {
  for (auto _ : state) {
    auto kernels = std::make_unique<SincKernels>();
    benchmark::DoNotOptimize(kernels->Row(0, 0));
  }
}
BENCHMARK(BM_BuildKernelTables)->Unit(benchmark::kMicrosecond);

// 16 ms pulled from a mixer whose voices are all silent: what the mix costs besides them.
void BM_OutputStage(benchmark::State& state) {
  SoftwareMixer mixer(48000, 200000);
  std::vector<float> out(2 * kPeriodFrames);
  for (auto _ : state) {
    mixer.Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_OutputStage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
