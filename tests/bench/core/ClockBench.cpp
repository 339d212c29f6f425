// The playback clock's figures: the cost of one timer call with 16 channels sounding on the
// software mixer, the period and punctuality of the real timer driving TimerProc, and how long
// TimerProc waits for the state lock while the window's commands run back to back.
//   core_clock_bench --benchmark_filter=Period     (one run of 60 s)
//   core_clock_bench --benchmark_filter=LockWait   (one run of 60 s)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/core/DialogCore.h"
#include "app/core/PlaybackClock.h"
#include "platform/dsound/OfflineDevice.h"
#include "platform/mmtimer/ThreadTimerBackend.h"
#include "tests/support/DialogCoreTestAccess.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_window;
HWND DummyWindow() { return reinterpret_cast<HWND>(&g_window); }

// Sixteen channels of fast notes: every tick restarts a voice somewhere.
ByteString BusySong() {
  ByteString song;
  for (int c = 0; c < 16; ++c) {
    if (c > 0) song += ":";
    song += c == 0 ? "T300 L=1 [CDEFGAB]0" : "L=1 O=3 [C<C>]0";
  }
  return song;
}

int LoadSixteenVoices(DialogCore& core) {
  DialogCoreTestAccess::Sequencer(core).m_channelCount = 16;
  int loaded = 0;
  for (int slot = 0; slot < 16; ++slot) {
    if (DialogCoreTestAccess::Sound(core).LoadVoice(slot, slot == 15 ? "WAVE_NOISE1" : "WAVE_PSG1",
                                                    slot, 0))
      ++loaded;
  }
  return loaded;
}

// Starts per call, counted on the sequencer's side.
struct CountingOutput {
  CSoundManager& sound;
  int64_t starts = 0;
  void RequestPlay(int32_t slot, int32_t volume, int32_t pan, int32_t rate) {
    ++starts;
    sound.RequestPlay(slot, volume, pan, rate);
  }
  void StopSlot(int32_t slot) { sound.StopSlot(slot); }
};

void BM_TimerProcSixteenChannels(benchmark::State& state) {
  OfflineDevice device(48000);
  device.Install();
  DialogCore core;
  g_mainDialog = &core;
  if (!core.InitSoundDevice(DummyWindow())) {
    state.SkipWithError("no device");
    return;
  }
  if (LoadSixteenVoices(core) != 16) {
    state.SkipWithError("built-in voices missing");
    return;
  }
  DialogCoreTestAccess::Song(core) = BusySong();
  DialogCoreTestAccess::Sequencer(core).StartSong(DialogCoreTestAccess::Song(core).data());
  for (auto _ : state) TimerProc(1, 0, kTimerTag, 0, 0);
  // The same song once more, counting what a call asks of the sound manager.
  DialogCoreTestAccess::Sequencer(core).StartSong(DialogCoreTestAccess::Song(core).data());
  CountingOutput counting{DialogCoreTestAccess::Sound(core)};
  constexpr int kCalls = 1000;
  for (int i = 0; i < kCalls; ++i) {
    DialogCoreTestAccess::Sequencer(core).Tick(counting);
    DialogCoreTestAccess::Sound(core).FlushRequests();
  }
  state.counters["starts_per_call"] = static_cast<double>(counting.starts) / kCalls;
}
BENCHMARK(BM_TimerProcSixteenChannels);

// The real timer behind a backend that notes the moment of every call before passing it on.
class StampingBackend final : public MmTimerBackend {
 public:
  MMRESULT GetDevCaps(TIMECAPS* caps, UINT size) override { return m_real.GetDevCaps(caps, size); }
  MMRESULT BeginPeriod(UINT period) override { return m_real.BeginPeriod(period); }
  MMRESULT EndPeriod(UINT period) override { return m_real.EndPeriod(period); }
  MMRESULT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                    UINT event) override {
    s_target = callback;
    return m_real.SetEvent(delay, resolution, &Stamp, user, event);
  }
  MMRESULT KillEvent(UINT id) override { return m_real.KillEvent(id); }

  static std::vector<Clock::time_point>& Stamps() {
    static std::vector<Clock::time_point> stamps;
    return stamps;
  }

  // How long each call took, tick and flush included: what it waited for the lock and more.
  static std::vector<double>& CallMicroseconds() {
    static std::vector<double> durations;
    return durations;
  }

 private:
  static void CALLBACK Stamp(UINT id, UINT message, DWORD_PTR user, DWORD_PTR a, DWORD_PTR b) {
    const Clock::time_point start = Clock::now();
    Stamps().push_back(start);
    s_target(id, message, user, a, b);
    CallMicroseconds().push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  static inline LPTIMECALLBACK s_target = nullptr;
  ThreadTimerBackend m_real;
};

void BM_ClockPeriod(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  OfflineDevice device(48000);
  device.Install();
  for (auto _ : state) {
    StampingBackend backend;
    SetMmTimerBackend(&backend);
    auto& stamps = StampingBackend::Stamps();
    stamps.clear();
    stamps.reserve(static_cast<std::size_t>(seconds.count()) * 1000 / kTimerPeriodMs + 64);
    DialogCore core;
    g_mainDialog = &core;
    core.StartClock();
    if (core.ClockTimerId() == 0) {
      state.SkipWithError("no timer");
      break;
    }
    if (core.InitSoundDevice(DummyWindow())) {
      const std::lock_guard guard(core.StateLock());
      LoadSixteenVoices(core);
      DialogCoreTestAccess::Song(core) = BusySong();
      DialogCoreTestAccess::Sequencer(core).StartSong(DialogCoreTestAccess::Song(core).data());
    }
    // Calls held up by the voice loading under the lock are start-up, not the steady clock.
    const Clock::time_point ready = Clock::now() + std::chrono::milliseconds(100);
    std::this_thread::sleep_for(seconds);
    core.StopClock();
    SetMmTimerBackend(nullptr);
    stamps.erase(stamps.begin(), std::lower_bound(stamps.begin(), stamps.end(), ready));

    const std::size_t n = stamps.size();
    if (n < 2) {
      state.SkipWithError("too few calls");
      break;
    }
    const double periodMs = kTimerPeriodMs;
    const double meanMs =
        std::chrono::duration<double, std::milli>(stamps.back() - stamps.front()).count() /
        static_cast<double>(n - 1);
    std::size_t within = 0;
    double worstMs = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double offsetMs =
          std::chrono::duration<double, std::milli>(stamps[k] - stamps.front()).count() -
          static_cast<double>(k) * periodMs;
      worstMs = std::max(worstMs, std::abs(offsetMs));
      if (std::abs(offsetMs) <= 1.0) ++within;
    }
    state.counters["calls"] = static_cast<double>(n);
    state.counters["mean_period_ms"] = meanMs;
    state.counters["period_error_pct"] = 100.0 * std::abs(meanMs - periodMs) / periodMs;
    state.counters["within_1ms_pct"] = 100.0 * static_cast<double>(within) / static_cast<double>(n);
    state.counters["worst_offset_ms"] = worstMs;
  }
}
BENCHMARK(BM_ClockPeriod)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

// The window's commands in a loop on a second thread (play, stop, clear, voices reloaded from
// the settings file) while the real timer drives TimerProc: the clock must stay ahead of them.
void BM_LockWait(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  OfflineDevice device(48000);
  device.Install();
  for (auto _ : state) {
    StampingBackend backend;
    SetMmTimerBackend(&backend);
    auto& durations = StampingBackend::CallMicroseconds();
    durations.clear();
    durations.reserve(static_cast<std::size_t>(seconds.count()) * 1000 / kTimerPeriodMs + 64);
    DialogCore core;
    g_mainDialog = &core;
    if (!core.InitSoundDevice(DummyWindow())) {
      state.SkipWithError("no device");
      break;
    }
    core.StartClock();
    if (core.ClockTimerId() == 0) {
      state.SkipWithError("no timer");
      break;
    }
    std::atomic<bool> stop{false};
    long commands = 0;
    std::thread window([&] {
      const ByteString song = BusySong();
      while (!stop.load()) {
        core.Play(ControlTexts{song, std::nullopt});
        core.Stop();
        core.Play(ControlTexts{song, std::nullopt});
        core.Clear(ControlTexts{});
        core.LoadVoiceSettings("Orvel-bench.ini", nullptr);  // no such file: built-in voices
        commands += 5;
      }
    });
    std::this_thread::sleep_for(seconds);
    stop = true;
    window.join();
    core.StopClock();
    SetMmTimerBackend(nullptr);
    state.counters["calls"] = static_cast<double>(durations.size());
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["call_p99_us"] = Percentile(durations, 0.99);
    state.counters["call_p9999_us"] = Percentile(durations, 0.9999);
    state.counters["call_max_us"] = Percentile(durations, 1.0);
  }
}
BENCHMARK(BM_LockWait)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
