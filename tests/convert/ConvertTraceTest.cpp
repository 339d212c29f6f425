// The converted songs played by the engine's own sequencer, as orvel-render's trace runs it:
// every note's onset within a tick of where the dialect's documentation puts it, its pitch, how
// long it sounds, its loudness, and the song's length within 1 %. The expected events are
// written from the dialects' manuals (BASIC: octave 3 starts at middle C, N37 is middle C, MN
// plays 7/8 and MS 3/4 of a length, P is a pause of 1/n; MML@ and chip drivers: o4c is middle C,
// n counts semitones from o0c, v is 0 to 15), not from the converter.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "convert/Convert.h"
#include "sequencer/MmlSequencer.h"
#include "tests/convert/ConvertCases.h"

namespace {

struct Sound {
  int64_t call = 0;
  bool play = false;
  int32_t volume = 0;
  int32_t rate = 0;
};

struct Recorder {
  void RequestPlay(int32_t slot, int32_t volume, int32_t, int32_t rate) {
    channels[static_cast<std::size_t>(slot)].push_back({call, true, volume, rate});
  }
  void StopSlot(int32_t slot) {
    channels[static_cast<std::size_t>(slot)].push_back({call, false, 0, 0});
  }
  int64_t call = 0;
  std::vector<std::vector<Sound>> channels = std::vector<std::vector<Sound>>(16);
};

// A note as the source means it, in quarter notes from the start of the song.
struct Expected {
  double beat;
  int32_t semitones;  // from middle C
  double sounds;      // quarter notes it sounds; 0: on until the next note replaces it
};

struct TraceCase {
  std::string name;
  Dialect from;
  std::string source;
  double tempo;  // quarter notes a minute, as the source writes it
  std::vector<std::vector<Expected>> channels;
  std::vector<double> ends;             // where each channel's music ends, in quarter notes
  std::vector<double> amplitudes = {};  // per channel, 0 to 1; empty: not checked
};

int32_t RateOf(int32_t semitones) {
  CMmlSequencer sequencer;
  sequencer.SetNoteOutput(0, semitones, 70);
  return sequencer.m_rateOut;
}

constexpr double kCall = 0.016;  // seconds per timer call

// Long runs of lengths that are no whole number of ticks (1/64 is 3/4 of a tick, 1/32 one and
// a half, 1/6 eight, 1/5 nine and three fifths): the rounding is carried, so no onset drifts.
TraceCase LongRuns() {
  TraceCase c{"long runs", Dialect::QBasic, "T120 ML O3 ", 120, {{}}, {0}};
  double beat = 0.0;
  const struct {
    int32_t length;
    int32_t notes;
  } runs[] = {{64, 64}, {6, 12}, {32, 32}, {5, 10}, {64, 7}, {3, 3}};
  int32_t n = 0;
  for (const auto& run : runs) {
    c.source += "L" + std::to_string(run.length) + " ";
    for (int32_t i = 0; i < run.notes; ++i, ++n) {
      c.source += (n % 2 == 0) ? "C" : "E";
      c.channels[0].push_back({beat, n % 2 == 0 ? 0 : 4, 0.0});
      beat += 4.0 / run.length;
    }
    c.source += " ";
  }
  c.ends[0] = beat;
  return c;
}

TEST(ConvertTraceTest, TheEnginePlaysWhatTheSourceMeans) {
  using namespace convert_cases;
  const double full = 0.0;
  const TraceCase cases[] = {
      LongRuns(),
      {"QBasic bare",
       Dialect::QBasic,
       kQBasicBare,
       120,
       {{{0, 0, 0.875}, {1, 2, 0.875}, {2, 4, 0.4375}, {2.5, 4, 0.4375}, {4, 7, 2.625}}},
       {7}},
      {"QBasic lengths",
       Dialect::QBasic,
       kQBasicLengths,
       150,
       {{{0, -12, full},
         {0.25, -10, full},
         {0.5, -8, full},
         {0.625, -7, full},
         {0.75, -5, full},
         {0.8125, -3, full},
         {0.875, -1, full},
         {0.9375, 0, full},
         {1.0, 0, full},
         {1.0 + 4.0 / 3, -36, full},
         {1.0 + 8.0 / 3, 47, full},
         {5.0, 0, 0.5625}}},
       {5.75}},
      {"QBasic program",
       Dialect::QBasic,
       kQBasicProgram,
       120,
       {{{0, 0, 0.4375}, {0.5, 2, 0.4375}, {1, 4, 0.4375}, {1.5, 5, 0.4375}, {2, 7, 0.875}},
        {{2, -5, 0.875}}},
       {3, 3}},
      {"MML@ parts",
       Dialect::MmlAt,
       kMmlAtParts,
       120,
       {{{0, 0, full}, {0.5, 2, full}, {1, 4, full}, {1.5, 5, full}, {2, 7, full}, {4, 12, full}},
        {{0, -12, full}, {2, -5, full}}},
       {5.5, 4},
       {1.0, 8.0 / 15}},
      {"MML@ defaults",
       Dialect::MmlAt,
       kMmlAtDefaults,
       120,
       {{{0, 0, full}, {0.375, 2, full}, {0.8125, 12, full}, {1.0625, -12, full}}},
       {2.0625},
       {8.0 / 15}},
      {"chip parts",
       Dialect::Chip,
       kChipParts,
       120,
       {{{0, 0, full},
         {0.5, 2, full},
         {1, 4, full},
         {1.5, 5, full},
         {2, 4, full},
         {2.5, 5, full},
         {3, 7, full}},
        {{0, -12, full}, {2, -12, full}}},
       {4.5, 3},
       {12.0 / 15}},
  };

  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string song = ConvertSong(c.source, c.from).song;
    CMmlSequencer sequencer;
    sequencer.m_channelCount = static_cast<int32_t>(c.channels.size());
    sequencer.StartSong(song.c_str());
    Recorder recorder;
    while (recorder.call < 37500 && !sequencer.AllDrivenChannelsEnded()) {
      ++recorder.call;
      sequencer.Tick(recorder);
    }
    ASSERT_TRUE(sequencer.AllDrivenChannelsEnded());

    const double beat = 60.0 / c.tempo;
    const double tick = beat / 12.0;
    // The song's time 0: the first tick, where the first note of channel 0 starts.
    std::optional<int64_t> origin;
    for (const Sound& s : recorder.channels[0]) {
      if (s.play) {
        origin = s.call - static_cast<int64_t>(std::lround(c.channels[0][0].beat * beat / kCall));
        break;
      }
    }
    ASSERT_TRUE(origin.has_value());
    auto seconds = [&](int64_t call) { return static_cast<double>(call - *origin) * kCall; };

    double end = 0.0;
    double expectedEnd = 0.0;
    for (std::size_t ch = 0; ch < c.channels.size(); ++ch) {
      SCOPED_TRACE("channel " + std::to_string(ch));
      const std::vector<Sound>& calls = recorder.channels[ch];
      std::vector<std::size_t> plays;
      for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].play) plays.push_back(i);
        end = std::max(end, seconds(calls[i].call));
      }
      ASSERT_EQ(plays.size(), c.channels[ch].size());
      // The last sound ends with a staccato cut, or with the channel's music.
      const Expected& last = c.channels[ch].back();
      expectedEnd = std::max(expectedEnd, last.sounds > 0.0 ? last.beat + last.sounds : c.ends[ch]);
      for (std::size_t n = 0; n < plays.size(); ++n) {
        SCOPED_TRACE("note " + std::to_string(n));
        const Expected& want = c.channels[ch][n];
        const Sound& play = calls[plays[n]];
        EXPECT_NEAR(seconds(play.call), want.beat * beat, tick + kCall);
        EXPECT_EQ(play.rate, RateOf(want.semitones));
        if (!c.amplitudes.empty() && ch < c.amplitudes.size()) {
          const double gainDb = play.volume / 100.0;  // hundredths of a dB
          EXPECT_NEAR(gainDb, 20.0 * std::log10(c.amplitudes[ch]), 0.5);
        }
        // What follows the start on this slot: a stop (a cut, or the channel's end) or the next.
        const std::size_t next = plays[n] + 1;
        const bool lastNote = n + 1 == plays.size();
        if (want.sounds > 0.0) {
          ASSERT_LT(next, calls.size());
          ASSERT_FALSE(calls[next].play);
          EXPECT_NEAR(seconds(calls[next].call) - seconds(play.call), want.sounds * beat,
                      tick + kCall);
        } else if (!lastNote) {
          EXPECT_EQ(next, plays[n + 1]) << "a legato note was cut";
        }
      }
    }
    const double length = expectedEnd * beat;
    // A staccato cut falls on a whole tick: half a tick of rounding beyond the song's 1 %.
    EXPECT_NEAR(end, length, 0.01 * length + kCall + tick / 2);
  }
}

}  // namespace
