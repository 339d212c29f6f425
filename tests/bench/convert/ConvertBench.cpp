// Cost of converting a song. Target: a 10,000-line song in under 100 ms, so that opening one in
// the window answers at once.
#include <benchmark/benchmark.h>

#include <string>

#include "convert/Convert.h"

namespace {

// A BASIC program of 10,000 PLAY lines: lengths our table lacks, dots, N, pauses, modes.
std::string QBasicProgram() {
  std::string song;
  for (int line = 0; line < 10000; ++line) {
    song += std::to_string(10 * (line + 1)) + " PLAY \"";
    switch (line % 4) {
      case 0:
        song += "T140 O3 L8 C D E F G A B > C < MS";
        break;
      case 1:
        song += "L32 C D E F L64 G A B C L6 D E F MN";
        break;
      case 2:
        song += "N37 N40 N44 P4 C4. D8.. E16 ML";
        break;
      default:
        song += "O2 L3 C E G P8 A+ B- C# MB";
        break;
    }
    song += "\"\r\n";
  }
  return song;
}

// Three parts of chip-driver MML, 10,000 lines in all, with loops and comments.
std::string ChipSong() {
  std::string song = "#title \"bench\"\n";
  for (int line = 0; line < 9999; ++line) {
    song += "ABC"[line % 3];
    song += line % 5 == 0 ? " t150 l16 v12 [cdef]2 g8^16 r8 ; a comment\n"
                          : " o4 l32 c&c d e f g a b > c < l8 c4. d&d e\n";
  }
  return song;
}

void ConvertQBasic10000Lines(benchmark::State& state) {
  const std::string song = QBasicProgram();
  for (auto _ : state) {
    Conversion conversion = ConvertSong(song, Dialect::QBasic);
    benchmark::DoNotOptimize(conversion.song.data());
  }
}
BENCHMARK(ConvertQBasic10000Lines)->Unit(benchmark::kMillisecond);

void ConvertChip10000Lines(benchmark::State& state) {
  const std::string song = ChipSong();
  for (auto _ : state) {
    Conversion conversion = ConvertSong(song, Dialect::Chip);
    benchmark::DoNotOptimize(conversion.song.data());
  }
}
BENCHMARK(ConvertChip10000Lines)->Unit(benchmark::kMillisecond);

void Detect10000Lines(benchmark::State& state) {
  const std::string song = ChipSong();
  for (auto _ : state) benchmark::DoNotOptimize(DetectDialect(song));
}
BENCHMARK(Detect10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
