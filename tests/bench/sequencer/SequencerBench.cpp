// Cost of the sequencer's tick. Targets: a tick in which all 16 channels start a note at most
// 5 us; the average call over a dense 16-channel song at most 0.5 us.
#include <benchmark/benchmark.h>

#include <string>

#include "sequencer/MmlSequencer.h"

namespace {

// Counts the calls so the work cannot be optimised away.
struct CountingSound {
  void RequestPlay(int32_t slot, int32_t volume, int32_t pan, int32_t rate) {
    sum += slot + volume + pan + rate;
    ++plays;
  }
  void StopSlot(int32_t slot) {
    sum += slot;
    ++stops;
  }
  int64_t sum = 0;
  int64_t plays = 0;
  int64_t stops = 0;
};

std::string SixteenChannels(const std::string& part) {
  std::string song;
  for (int i = 0; i < 16; ++i) song += (i ? ":" : "") + part;
  return song;
}

void StartAtTempo(CMmlSequencer& sequencer, const std::string& song, int32_t tempo) {
  sequencer.m_channelCount = 16;
  sequencer.StartSong(song.c_str());
  sequencer.m_tempo = tempo;
  sequencer.UpdateTempo();
}

// Every channel reads a few commands and starts a note at every call.
void BM_TickSixteenStarts(benchmark::State& state) {
  const std::string song = SixteenChannels("L=1 V90 P-10 O4 [C D+ E F G A- B > C <]");
  CMmlSequencer sequencer;
  StartAtTempo(sequencer, song, 300);
  CountingSound sound;
  for (auto _ : state) {
    sequencer.Tick(sound);
  }
  benchmark::DoNotOptimize(sound.sum);
  state.counters["starts/tick"] = benchmark::Counter(static_cast<double>(sound.plays) /
                                                     static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TickSixteenStarts);

// A busy song at tempo 150: sixteenth notes, staccato, volume and pan changes, nested loops.
void BM_TickDenseSong(benchmark::State& state) {
  const std::string song = SixteenChannels(
      "T150 L16 Q7 O4 V80 [[C E G > C < G E]4 [D F A > D < A F]4 V-5 P+3 K+1]0\r\n");
  CMmlSequencer sequencer;
  StartAtTempo(sequencer, song, 150);
  CountingSound sound;
  for (auto _ : state) {
    sequencer.Tick(sound);
  }
  benchmark::DoNotOptimize(sound.sum);
}
BENCHMARK(BM_TickDenseSong);

// Worst case: every channel spins in a loop without a note until the command budget ends it.
void BM_TickSixteenRunawayLoops(benchmark::State& state) {
  const std::string song = SixteenChannels("[T120 V+1]");
  CMmlSequencer sequencer;
  CountingSound sound;
  for (auto _ : state) {
    StartAtTempo(sequencer, song, 300);
    sequencer.Tick(sound);
  }
  benchmark::DoNotOptimize(sound.sum);
}
BENCHMARK(BM_TickSixteenRunawayLoops)->Unit(benchmark::kMicrosecond);

// Ten minutes of timer calls (37500) of a dense 16-channel song, as a long trace runs them.
void BM_TenMinutesOfCalls(benchmark::State& state) {
  const std::string song = SixteenChannels("T150 L16 [C D E F G A B > C <]0");
  CountingSound sound;
  for (auto _ : state) {
    CMmlSequencer sequencer;
    StartAtTempo(sequencer, song, 100);
    for (int call = 0; call < 37500; ++call) sequencer.Tick(sound);
  }
  benchmark::DoNotOptimize(sound.sum);
}
BENCHMARK(BM_TenMinutesOfCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
