// How much faster than real time the demo song renders: the whole orvel-render run (process
// start, voice loading, mixing, writing the WAV file), what starting alone costs, and the engine
// in this process (timer calls and mixing, nothing written), apart from its set-up.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dsound/OfflineDevice.h"
#include "sequencer/MmlSequencer.h"
#include "sound/SoundManager.h"

namespace {

// The demo song renders 874 timer calls of 16 ms.
constexpr double kDemoSeconds = 874 * 0.016;
constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kPeriodFrames = 768;  // 16 ms at 48 kHz

// Arg 0: the whole song; arg 1: one timer call only, which is what starting the program and
// loading the voices cost; the difference is the rendering itself.
void BM_RenderDemoSongToWav(benchmark::State& state) {
  const bool startOnly = state.range(0) == 1;
  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("orvel-render-bench-" + std::to_string(::getpid()) + ".wav");
  const std::string command = std::string("'") + ORVEL_RENDER_PATH + "' '" + ORVEL_DEMO_SONG +
                              "' -o '" + out.string() + "'" + (startOnly ? " --calls 1" : "");
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("orvel-render failed");
      break;
    }
  }
  std::filesystem::remove(out);
  if (!startOnly)
    state.counters["times_real_time"] =
        kDemoSeconds * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_RenderDemoSongToWav)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// Starting orvel-render: arg 0 `--help` (the process and its libraries alone), arg 1 a song of
// one note rendered to a WAV file (the device, the voices, what the note reads of them, the
// file). The target: the second at most twice the first. The file is flushed to its disk before
// the renderer ends, which can take from a tenth of a millisecond to tens of them on a busy
// disk; arg 2 writes the same to /dev/shm (memory), which shows the rest without that swing.
void BM_RenderStartUp(benchmark::State& state) {
  const bool oneNote = state.range(0) >= 1;
  const std::filesystem::path shm = "/dev/shm";
  std::error_code missing;
  if (state.range(0) == 2 && !std::filesystem::is_directory(shm, missing)) {
    state.SkipWithError("no /dev/shm here");
    return;
  }
  const std::filesystem::path dir =
      state.range(0) == 2 ? shm : std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  const std::filesystem::path song = dir / ("orvel-render-bench-" + tag + ".mml");
  const std::filesystem::path out = dir / ("orvel-render-bench-" + tag + ".wav");
  std::ofstream(song, std::ios::binary) << "C";
  const std::string command =
      std::string("'") + ORVEL_RENDER_PATH + "' " +
      (oneNote ? "'" + song.string() + "' -o '" + out.string() + "'" : "--help") + " >/dev/null";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("orvel-render failed");
      break;
    }
  }
  std::filesystem::remove(song);
  std::filesystem::remove(out);
  state.SetLabel(!oneNote              ? "--help"
                 : state.range(0) == 2 ? "one note to WAV in memory"
                                       : "one note to WAV");
}
BENCHMARK(BM_RenderStartUp)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(100);

std::string DemoSong() {
  std::ifstream in(ORVEL_DEMO_SONG, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine as orvel-render drives it, on a device of its own: four channels, the built-in
// voices loaded as without a settings file.
struct DemoEngine {
  DemoEngine() {
    device.Install();
    ready = sound.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1}));
    for (std::int32_t slot = 0; ready && slot < 4; ++slot) {
      ready = sound.LoadVoice(slot, slot == 3 ? "WAVE_NOISE1" : "WAVE_PSG1", slot, 0);
    }
  }
  OfflineDevice device{kRate};
  CSoundManager sound;
  CMmlSequencer sequencer;
  bool ready = false;
};

bool Ended(const DemoEngine& engine) {
  for (std::int32_t channel = 0; channel < engine.sequencer.DrivenChannelCount(); ++channel) {
    if (!engine.sequencer.ChannelEnded(channel)) return false;
  }
  return !engine.device.AnyPlaying();
}

// Opening the device and loading the voices (the kernel tables are made once per process,
// before the first iteration).
void BM_DemoEngineSetUp(benchmark::State& state) {
  { DemoEngine warm; }
  for (auto _ : state) {
    auto engine = std::make_unique<DemoEngine>();
    if (!engine->ready) {
      state.SkipWithError("voices did not load");
      break;
    }
    benchmark::DoNotOptimize(engine.get());
  }
}
BENCHMARK(BM_DemoEngineSetUp)->Unit(benchmark::kMillisecond);

// The render loop alone: every timer call of the demo song and 16 ms of mixing after each.
void BM_RenderDemoSongInProcess(benchmark::State& state) {
  const std::string song = DemoSong();
  std::vector<float> period(2 * kPeriodFrames);
  std::int64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<DemoEngine>();
    if (!engine->ready) {
      state.SkipWithError("voices did not load");
      break;
    }
    engine->sequencer.StartSong(song.c_str());
    state.ResumeTiming();
    calls = 0;
    do {
      ++calls;
      engine->sequencer.Tick(engine->sound);
      engine->sound.FlushRequests();
      engine->device.Render(period);
      benchmark::DoNotOptimize(period.data());
    } while (!Ended(*engine) && calls < 100000);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["timer_calls"] = static_cast<double>(calls);
  state.counters["times_real_time"] = benchmark::Counter(
      static_cast<double>(calls) * 0.016 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderDemoSongInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
