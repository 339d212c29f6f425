// How much faster than real time orvel-render turns the demo song into a WAV file, the whole
// program run included (voice loading, mixing, writing).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The demo song renders 874 timer calls of 16 ms.
constexpr double kDemoSeconds = 874 * 0.016;

// Arg 0: the whole song; arg 1: one timer call only, which is what starting the program and
// loading the voices cost; the difference is the rendering itself.
void BM_RenderDemoSongToWav(benchmark::State& state) {
  const bool startOnly = state.range(0) == 1;
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("orvel-render-bench-" + std::to_string(::getpid()) + ".wav");
  const std::string command = std::string("'") + ORVEL_RENDER_PATH + "' '" + ORVEL_DEMO_SONG + "' -o '" + out.string() +
                              "'" + (startOnly ? " --calls 1" : "");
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
  if (!startOnly) state.counters["times_real_time"] = kDemoSeconds * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_RenderDemoSongToWav)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
