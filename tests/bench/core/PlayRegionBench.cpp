// What playing from a place costs before its first note can sound: the silent run of a
// ten-minute song to its last note (the Play limit leaves it 20 ms), and the timeline's
// measurement of the same song.
#include <benchmark/benchmark.h>

#include <string>

#include "app/core/PlayRegion.h"
#include "sequencer/SongTimeline.h"

namespace {

// Four channels of eighths and quarters with loops, octave and volume changes at tempo 120:
// 37500 timer calls, ten minutes.
std::string TenMinuteSong() {
  std::string song = "T120 ";
  for (int bar = 0; bar < 312; ++bar) song += "L8 O4 V80 CDEF GAB> C< ";
  song += "G:";
  for (int bar = 0; bar < 156; ++bar) song += "[O3 C4 G4 >C4< G4]2 ";
  song += "C:";
  for (int bar = 0; bar < 625; ++bar) song += "L8 R C R C ";
  song += ":";
  for (int bar = 0; bar < 312; ++bar) song += "P-20 O2 [E8]8 ";
  return song;
}

void BM_FastForwardTenMinutes(benchmark::State& state) {
  const std::string song = TenMinuteSong();
  // The last note of channel 0.
  const auto place = static_cast<std::int32_t>(song.find(":") - 1);
  std::int64_t startCall = 0;
  for (auto _ : state) {
    const PlayRegionStart region = FindPlayRegion(song.c_str(), 4, place, place);
    startCall = region.startCall;
    benchmark::DoNotOptimize(region.found);
  }
  state.counters["start_call"] = static_cast<double>(startCall);
}
BENCHMARK(BM_FastForwardTenMinutes)->Unit(benchmark::kMillisecond);

void BM_TimelineTenMinutes(benchmark::State& state) {
  const std::string song = TenMinuteSong();
  std::int64_t end = 0;
  for (auto _ : state) {
    const SongTimeline timeline = MeasureSongTimeline(song.c_str(), 4, 2 * 37500);
    end = timeline.endCall;
    benchmark::DoNotOptimize(end);
  }
  state.counters["end_call"] = static_cast<double>(end);
}
BENCHMARK(BM_TimelineTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
