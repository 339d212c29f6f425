// The mixer's stages apart from its voices: the kernel tables made once per start, the output
// stage that every pull runs (clearing, summing no voice, the limiter with nothing to limit),
// the fast bus's filter while a voice above the output rate plays, and the limiter at work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/PeakLimiter.h"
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

// 16 ms with one voice of silence playing above the output rate: the fast bus's filter runs for
// every frame. At exactly twice the output rate (arg 96000) the voice is copied onto the bus, so
// nearly all is the filter's; at 75136 Hz (O4 A of the pulse voice) it is read through a kernel,
// twice per output frame.
void BM_FastBusFilter(benchmark::State& state) {
  auto mixer = std::make_shared<SoftwareMixer>(48000, 7208960);
  auto voice = MixerVoice::Create(mixer, SampleFormat{1, 16}, 48000,
                                  static_cast<std::uint32_t>(state.range(0)));
  const std::vector<std::uint8_t> silence(96000, 0);
  voice->SetSamples(silence);
  voice->Play(true);
  std::vector<float> out(2 * kPeriodFrames);
  for (auto _ : state) {
    mixer->Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FastBusFilter)->Arg(96000)->Arg(75136)->Unit(benchmark::kMicrosecond);

// The limiter on 16 ms of a mix far over full scale, every frame limited.
void BM_LimiterAtWork(benchmark::State& state) {
  PeakLimiter limiter(48000, SoftwareMixer::kBlockFrames);
  std::vector<float> left(SoftwareMixer::kBlockFrames), right(SoftwareMixer::kBlockFrames);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = 3.0f * static_cast<float>((i * 37) % 101) / 101.0f - 1.5f;
    right[i] = -left[i];
  }
  std::vector<float> out(2 * SoftwareMixer::kBlockFrames);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kPeriodFrames; done += SoftwareMixer::kBlockFrames) {
      limiter.Process(left.data(), right.data(), left.size(), out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_LimiterAtWork)->Unit(benchmark::kMicrosecond);

// The limiter recovering: a mix just below the ceiling after one block far over it, as after
// a loud note's start; the gain recovers over the blocks that follow.
void BM_LimiterRecovering(benchmark::State& state) {
  PeakLimiter limiter(48000, SoftwareMixer::kBlockFrames);
  std::vector<float> loud(SoftwareMixer::kBlockFrames), quiet(SoftwareMixer::kBlockFrames);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    quiet[i] = 0.9f * static_cast<float>((i * 37) % 101) / 101.0f - 0.45f;
    loud[i] = 4.0f * quiet[i];
  }
  std::vector<float> out(2 * SoftwareMixer::kBlockFrames);
  std::size_t block = 0;
  for (auto _ : state) {
    for (std::size_t done = 0; done < kPeriodFrames; done += SoftwareMixer::kBlockFrames, ++block) {
      const std::vector<float>& in = block % 64 == 0 ? loud : quiet;
      limiter.Process(in.data(), in.data(), in.size(), out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_LimiterRecovering)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
