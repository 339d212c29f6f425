// What the timer thread pays per call for the sound output, and what a voice load costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/dsound/OfflineDevice.h"
#include "sound/SoundManager.h"

namespace {

constexpr std::int32_t kChannels = 16;

// Sixteen built-in voices on the offline device, ready to be started.
struct LoadedManager {
  LoadedManager() {
    device.Install();
    ready = manager.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1}));
    for (std::int32_t slot = 0; ready && slot < kChannels; ++slot) {
      ready = manager.LoadVoice(slot, slot == kChannels - 1 ? "WAVE_NOISE1" : "WAVE_PSG1", slot, 0);
    }
  }
  OfflineDevice device{48000};
  CSoundManager manager;
  bool ready = false;
};

// One busy timer call: every channel starts a note and the flush restarts all sixteen buffers.
void BM_SixteenStartsAndFlush(benchmark::State& state) {
  LoadedManager loaded;
  if (!loaded.ready) {
    state.SkipWithError("voices did not load");
    return;
  }
  std::int32_t rate = 44100;
  for (auto _ : state) {
    for (std::int32_t slot = 0; slot < kChannels; ++slot) {
      loaded.manager.RequestPlay(slot, -slot * 100, slot * 50 - 400, rate + slot);
    }
    loaded.manager.FlushRequests();
    rate = rate == 44100 ? 48000 : 44100;
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_SixteenStartsAndFlush);

// A full queue: the replacement search runs for every further request.
void BM_RequestsIntoAFullQueue(benchmark::State& state) {
  LoadedManager loaded;
  if (!loaded.ready) {
    state.SkipWithError("voices did not load");
    return;
  }
  for (std::int32_t slot = 0; slot < kChannels; ++slot) {
    loaded.manager.RequestPlay(slot, 0, 0, 44100);
  }
  std::int32_t slot = 0;
  for (auto _ : state) {
    loaded.manager.RequestPlay(slot, 0, 0, 44100);
    slot = (slot + 1) % kChannels;
    benchmark::DoNotOptimize(loaded.manager.QueueEntry(15));
  }
  loaded.manager.FlushRequests();
}
BENCHMARK(BM_RequestsIntoAFullQueue);

// Stops of idle slots, as every tick after the end of a song makes them.
void BM_StopIdleSlots(benchmark::State& state) {
  LoadedManager loaded;
  if (!loaded.ready) {
    state.SkipWithError("voices did not load");
    return;
  }
  for (auto _ : state) {
    for (std::int32_t slot = 0; slot < kChannels; ++slot) {
      loaded.manager.StopSlot(slot);
    }
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_StopIdleSlots);

// Loading the larger built-in voice: one copy of 262864 bytes into a new buffer.
void BM_LoadBuiltInTone(benchmark::State& state) {
  LoadedManager loaded;
  if (!loaded.ready) {
    state.SkipWithError("voices did not load");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(loaded.manager.LoadVoice(0, "WAVE_PSG1", 0, 0));
  }
  state.SetBytesProcessed(state.iterations() * 262864);
}
BENCHMARK(BM_LoadBuiltInTone);

}  // namespace

BENCHMARK_MAIN();
