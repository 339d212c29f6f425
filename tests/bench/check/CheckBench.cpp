// Cost of checking a song. Targets: a 10,000-line song in under 50 ms, so the window can check
// again a moment after each pause in typing; the cost linear in the text (1x, 10x, 100x the
// same song take 1, 10, 100 times as long), also with 100,000 findings on one line.
#include <benchmark/benchmark.h>

#include <string>

#include "app/check/SongCheck.h"

namespace {

// Four channels of 2,500 lines each: notes, lengths, loops, volume and tempo changes, Japanese
// text, and a few slips on every tenth line so that diagnostics are written too.
std::string TenThousandLines() {
  std::string song;
  for (int channel = 0; channel < 4; ++channel) {
    if (channel > 0) song += ":\r\n";
    for (int line = 0; line < 2500; ++line) {
      switch (line % 10) {
        case 0:
          song += "T120 L8 O4 V90 \x83\x81\x83\x8d\x83\x66\x83\x42\r\n";
          break;
        case 1:
          song += "[C D E F G A B > C <]2 R4\r\n";
          break;
        case 2:
          song += "c+8 d-8 e16. f4 g2 a1 r8\r\n";
          break;
        case 3:
          song += "Q7 L16 [[C E G]2 D F A]2 Q0\r\n";
          break;
        case 4:
          song += "V+5 P-10 K+1 O5 C D E V-5 P+10 K-1\r\n";
          break;
        case 5:
          song += "; a comment & C32 @1\r\n";
          break;
        default:
          song += "L4 C E G > C < G E C R\r\n";
          break;
      }
    }
  }
  return song;
}

void BM_CheckTenThousandLines(benchmark::State& state) {
  const std::string song = TenThousandLines();
  std::size_t diagnostics = 0;
  for (auto _ : state) {
    diagnostics = CheckSong(song, 4).size();
    benchmark::DoNotOptimize(diagnostics);
  }
  state.counters["diagnostics"] = static_cast<double>(diagnostics);
}
BENCHMARK(BM_CheckTenThousandLines)->Unit(benchmark::kMillisecond);

// One song made n times longer: the time per byte must stay flat.
void BM_CheckScaled(benchmark::State& state) {
  const auto times = static_cast<int>(state.range(0));
  std::string song;
  for (int i = 0; i < times; ++i) {
    song +=
        "T120 L8 O4 V90 [C D E F]2 R4 ; a comment & C32 @1 x y z\r\n"
        "c+8 d-8 e16. f4.. g2 a1 r8 K P Q L=0 [3 C]2\r\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(CheckSong(song, 4));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(song.size()));
}
BENCHMARK(BM_CheckScaled)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A song of one line with 100,000 findings on it (two kinds, interleaved), which took seconds
// when each finding's column was counted from the line's start.
void BM_CheckHundredThousandFindingsOnOneLine(benchmark::State& state) {
  std::string song;
  for (int i = 0; i < 50000; ++i) song += "C x R ; ";
  std::size_t merged = 0;
  for (auto _ : state) {
    const std::vector<SongDiagnostic> diagnostics = CheckSong(song, 4);
    merged = diagnostics.size();
    benchmark::DoNotOptimize(merged);
  }
  state.counters["diagnostics"] = static_cast<double>(merged);
}
BENCHMARK(BM_CheckHundredThousandFindingsOnOneLine)->Unit(benchmark::kMillisecond);

// The worst a song can ask: every channel a loop that never reaches a note.
void BM_CheckSixteenRunawayLoops(benchmark::State& state) {
  std::string song;
  for (int channel = 0; channel < 16; ++channel) song += channel ? ":[T120 V+1]" : "[T120 V+1]";
  for (auto _ : state) benchmark::DoNotOptimize(CheckSong(song, 16));
}
BENCHMARK(BM_CheckSixteenRunawayLoops)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
