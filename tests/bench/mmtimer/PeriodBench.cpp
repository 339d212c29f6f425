// How well the thread-based multimedia timer keeps a 16 ms period: runs one periodic timer for a
// while and reports the mean period and how close each call came to its deadline.
// Targets on an idle machine: mean period 16 ms within 0.01 %, 99.9 % of calls within 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/mmtimer/MmTimer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kPeriodMs = 16;

double g_seconds = 60.0;

// Filled by the callback only; sized before the timer starts so no call allocates.
struct CallLog {
  std::vector<Clock::time_point> times;
  std::atomic<std::size_t> count{0};
};

// Runs on the timer's side while the benchmark thread waits. As the sole writer of count it can
// read it relaxed; the release store publishes the time written just before it to the thread that
// loads count with acquire.
void CALLBACK LogCall(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto& log = *reinterpret_cast<CallLog*>(user);
  const auto now = Clock::now();
  const std::size_t index = log.count.load(std::memory_order_relaxed);
  // The timer keeps firing until it is killed, and the waiting loop looks only every 100 ms, so
  // calls past the end of the log are dropped.
  if (index < log.times.size()) {
    log.times[index] = now;
    log.count.store(index + 1, std::memory_order_release);
  }
}

void BM_PeriodicTimer16ms(benchmark::State& state) {
  // The default 60 s gives 3750 calls; the 1 s minimum that main enforces gives 62, so dividing by
  // calls - 1 below is sound.
  const auto calls = static_cast<std::size_t>(g_seconds * 1000.0 / kPeriodMs);
  for (auto _ : state) {
    CallLog log;
    log.times.resize(calls);
    timeBeginPeriod(kPeriodMs);
    const auto start = Clock::now();
    // TIME_KILL_SYNCHRONOUS keeps a callback from running once timeKillEvent has returned; without
    // it a late call could write to log after this iteration destroyed it.
    const UINT id = timeSetEvent(kPeriodMs, kPeriodMs, LogCall, reinterpret_cast<DWORD_PTR>(&log),
                                 TIME_PERIODIC | TIME_KILL_SYNCHRONOUS);
    if (id == 0) {
      state.SkipWithError("timeSetEvent failed");
      return;
    }
    while (log.count.load(std::memory_order_acquire) < calls)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timeKillEvent(id);
    timeEndPeriod(kPeriodMs);

    using Ms = std::chrono::duration<double, std::milli>;
    const double meanPeriod =
        Ms(log.times[calls - 1] - log.times[0]).count() / static_cast<double>(calls - 1);
    std::vector<double> lateness(calls);
    std::size_t withinOneMs = 0;
    for (std::size_t k = 0; k < calls; ++k) {
      // Deadlines count from start, not from the previous call, so drift adds up in the lateness:
      // call 0 is due at 16 ms, call 99 at 1600 ms.
      const auto deadline = start + std::chrono::milliseconds(kPeriodMs * (k + 1));
      lateness[k] = Ms(log.times[k] - deadline).count();
      if (lateness[k] > -1.0 && lateness[k] < 1.0) ++withinOneMs;
    }
    std::sort(lateness.begin(), lateness.end());
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["mean_period_ms"] = meanPeriod;
    state.counters["period_error_pct"] = (meanPeriod - kPeriodMs) / kPeriodMs * 100.0;
    state.counters["within_1ms_pct"] =
        100.0 * static_cast<double>(withinOneMs) / static_cast<double>(calls);
    state.counters["late_median_ms"] = lateness[calls / 2];
    // With 3750 calls this is index 3746, leaving three later calls above it.
    state.counters["late_p999_ms"] = lateness[calls * 999 / 1000];
    state.counters["late_max_ms"] = lateness.back();
    // Negative if even the earliest call came after its deadline.
    state.counters["early_max_ms"] = -lateness.front();
  }
}
BENCHMARK(BM_PeriodicTimer16ms)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

// Takes --seconds= out of the arguments before the library parses the rest. Text that is not a
// number reads as 0 and becomes 1 s.
int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0)
      g_seconds = std::max(1.0, std::atof(argv[i] + 10));
    else
      rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
