// When a window wakes to show the song that plays: a window that looks only at the calls the core
// names must see, at every call, the notes and tempo that looking at every call sees, and wake
// far less often. The clock's calls are made by hand; the waits are worked out on a fake clock.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/DialogCore.h"
#include "app/core/KeyboardStrip.h"
#include "app/core/PlaybackClock.h"
#include "app/core/PlayingNotes.h"
#include "app/core/RefreshTiming.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"
#include "tests/support/DialogCoreTestAccess.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kVoices = 4;

// A core on the fake device with four voices, its clock's calls made by hand.
class HandClockCore {
 public:
  HandClockCore() {
    FakeSoundDevice::Install();
    EXPECT_TRUE(core.InitSoundDevice(DummyWindow()));
    for (int slot = 0; slot < kVoices; ++slot) {
      const std::string name = "voice" + std::to_string(slot) + ".wav";
      WriteBytes(name, MakeWave(64));
      EXPECT_TRUE(DialogCoreTestAccess::Sound(core).LoadVoice(slot, name, 0, 0));
    }
    g_mainDialog = &core;
  }
  ~HandClockCore() { FakeSoundDevice::Uninstall(); }
  HandClockCore(const HandClockCore&) = delete;
  HandClockCore& operator=(const HandClockCore&) = delete;

  void Call() { TimerProc(1, 0, kTimerTag, 0, 0); }

  DialogCore core;
};

// What a window shows of the notes: each note's channel, bytes, key and mute, and the tempo.
struct Shown {
  std::vector<PlayingNote> notes;
  bool playing = false;
  std::int32_t tempo = 0;
  bool operator==(const Shown&) const = default;
};

Shown Look(DialogCore& core, std::int64_t& callsUntilChange) {
  const PlayingNotesNow now = ReadPlayingNotes(core, kStripDefaultBase);
  callsUntilChange = now.callsUntilChange;
  return {now.notes, now.playing, now.tempo};
}

struct WakeCase {
  const char* label;
  std::string song;
  std::string selection;  // when not empty, this text is played in a loop
  std::int64_t calls;     // made after Play
  std::int64_t maxWakes;  // a window looking at every call would wake `calls` times
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.label; }

class WakeTest : public ::testing::TestWithParam<WakeCase> {
 protected:
  TempWorkingDirectory m_directory;
};

TEST_P(WakeTest, LookingOnlyWhenTheCoreSaysSeesWhatLookingAtEveryCallSees) {
  const WakeCase& c = GetParam();
  HandClockCore run;
  ControlTexts texts{ByteString(c.song), std::nullopt};
  if (c.selection.empty()) {
    run.core.Play(std::move(texts));
  } else {
    const auto from = static_cast<std::int32_t>(c.song.find(c.selection));
    ASSERT_GE(from, 0);
    const auto to = static_cast<std::int32_t>(from + c.selection.size());
    ASSERT_TRUE(run.core.PlaySelection(std::move(texts), from, to).found);
  }
  std::int64_t due = 0;
  Shown held = Look(run.core, due);
  ASSERT_GE(due, 1);
  std::int64_t wakeAt = due;
  std::int64_t wakes = 0;
  for (std::int64_t call = 1; call <= c.calls; ++call) {
    run.Call();
    std::int64_t ignored = 0;
    const Shown truth = Look(run.core, ignored);
    if (call == wakeAt) {
      ++wakes;
      held = Look(run.core, due);
      ASSERT_GE(due, 1) << "call " << call;
      ASSERT_LE(due, kLongestLookAheadCalls);
      wakeAt = call + due;
    }
    ASSERT_EQ(held, truth) << "call " << call << " before the wake due at " << wakeAt;
  }
  EXPECT_LE(wakes, c.maxWakes);
  EXPECT_GE(wakes, c.calls / kLongestLookAheadCalls);  // the look ahead is bounded
}

// Tempo 100: a tick on every third call, a quarter note (12 ticks) 36 calls.
INSTANTIATE_TEST_SUITE_P(
    Songs, WakeTest,
    ::testing::Values(WakeCase{"quarters", "CDEFGABO5C", "", 400, 14},
                      WakeCase{"staccato cuts", "Q5 L4 CDEF Q0 GA", "", 300, 16},
                      WakeCase{"tempo changes", "T150 CD T60 EF T300 GA T10 B", "", 900, 30},
                      WakeCase{"rests and channels", "C8R8C4R2D:E2.R4F:L16CDEFGAB>C<BAGFEDC", "",
                               400, 40},
                      WakeCase{"loops", "[CD[EF]2]3G", "", 600, 24},
                      WakeCase{"octaves and sharps", "O3C+ >D- <<E# O6F", "", 200, 10},
                      WakeCase{"a song that ends", "C8", "", 300, 10},
                      WakeCase{"long notes", "T10 C1 D1", "", 2000, 40},
                      WakeCase{"an empty channel beside one", ":C4D4", "", 150, 8},
                      WakeCase{"a selection in a loop", "CDEFGAB", "EF", 400, 20}),
    [](const ::testing::TestParamInfo<WakeCase>& info) {
      std::string name;
      for (const char ch : std::string(info.param.label))
        name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
      return name;
    });

TEST(ChannelChange, ComesAtTheCountdownsEndOrTheStaccatosCut) {
  struct Case {
    const char* label;
    std::int32_t countdown;
    std::int32_t staccato;
    std::int32_t gate;
    std::uint8_t silent;
    bool used;  // the channel's text is used up
    std::int64_t ticks;
  };
  const Case cases[] = {
      {"a note with 5 ticks left", 5, 0, 0, 0, false, 5},
      {"a rest with 5 ticks left", 5, 0, 0, 1, false, 5},
      {"a note's last tick", 1, 0, 0, 0, false, 1},
      {"at the song's start", 0, 0, 0, 0, false, 1},
      {"staccato: cut below the gate of 4", 10, 5, 4, 0, false, 7},
      {"staccato: already under the gate", 3, 5, 4, 0, false, 1},
      {"staccato: a gate longer than the note", 3, 5, 12, 0, false, 1},
      {"staccato on a rest: no cut", 10, 5, 4, 1, false, 10},
      {"the last note of a used text", 4, 0, 0, 0, true, 4},
      {"ended and silent", 0, 0, 0, 1, true, kNoChangeDue},
      {"ended long ago", -5000, 0, 0, 1, true, kNoChangeDue},
  };
  for (const Case& c : cases) {
    MmlChannel channel;
    channel.text = "CDEF";
    channel.length = 4;
    channel.position = c.used ? 4 : 1;
    channel.countdown = c.countdown;
    channel.staccato = c.staccato;
    channel.gate = c.gate;
    channel.silent = c.silent;
    EXPECT_EQ(TicksUntilChannelChange(channel), c.ticks) << c.label;
  }
  MmlChannel empty;
  empty.text = "";
  empty.silent = 1;
  EXPECT_EQ(TicksUntilChannelChange(empty), kNoChangeDue);
  empty.silent = 0;
  EXPECT_EQ(TicksUntilChannelChange(empty), 1);
}

TEST(CallsUntilTick, FollowsTheClocksOwnSums) {
  CMmlSequencer sequencer;
  for (const std::int32_t tempo : {10, 60, 100, 120, 150, 233, 300}) {
    sequencer.m_tempo = tempo;
    sequencer.UpdateTempo();
    sequencer.m_accumulator = 0.0f;
    // The clock itself, call by call: the 1st, 2nd ... 5th tick's call.
    float accumulator = sequencer.m_accumulator;
    std::vector<std::int64_t> tickCalls;
    for (std::int64_t call = 1; tickCalls.size() < 5; ++call) {
      const float owed = sequencer.m_step + accumulator;
      accumulator = owed < 1.0f ? owed : owed - 1.0f;
      if (owed >= 1.0f) tickCalls.push_back(call);
    }
    for (std::int64_t ticks = 1; ticks <= 5; ++ticks) {
      EXPECT_EQ(CallsUntilTick(sequencer, ticks, 1000),
                tickCalls[static_cast<std::size_t>(ticks - 1)])
          << "tempo " << tempo << ", tick " << ticks;
    }
    EXPECT_EQ(CallsUntilTick(sequencer, 1000, 7), 7) << "cut at the limit";
  }
}

TEST(PlayTime, TurnsOverAtEachSecondUntilTheSongsEnd) {
  SongTimeline endless;
  endless.endCall = -1;
  SongTimeline ends;  // 93 calls: 1.488 s
  ends.endCall = 93;
  SongTimeline cut = ends;
  cut.cutAtLimit = true;
  struct Case {
    const char* label;
    std::int64_t positionCall;
    const SongTimeline* timeline;
    std::int64_t callsUntilWrap;
    std::int64_t calls;
  };
  const Case cases[] = {
      {"at Play: 1.008 s is the first call past a second", 0, &endless, kNoChangeDue, 63},
      {"one call before", 62, &endless, kNoChangeDue, 1},
      {"just past a second: on to 2.000 s", 63, &endless, kNoChangeDue, 62},
      {"within a song that ends", 0, &ends, kNoChangeDue, 63},
      {"its last second never turns over", 63, &ends, kNoChangeDue, kNoChangeDue},
      {"past its end", 200, &ends, kNoChangeDue, kNoChangeDue},
      {"a song cut at the limit goes on", 63, &cut, kNoChangeDue, 62},
      {"a looped selection starting over sooner", 0, &endless, 10, 10},
      {"and starting over after the end", 100, &ends, 5, 5},
      {"a wrap later than the second", 0, &endless, 100, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallsUntilPlayTimeChanges(c.positionCall, *c.timeline, c.callsUntilWrap), c.calls)
        << c.label;
  }
}

TEST(WaitForCall, WaitsFromTheLastCallByTheTimersPeriodAndTheMargin) {
  const Clock::time_point last{std::chrono::seconds(1000)};
  struct Case {
    const char* label;
    std::int64_t calls;
    Clock::duration sinceLast;
    std::chrono::milliseconds wait;
  };
  const Case cases[] = {
      {"the next call, looked at as the last ran", 1, 0ms, 18ms},
      {"three calls on, 5 ms after the last", 3, 5ms, 45ms},
      {"part of a millisecond rounds up", 1, 500us, 18ms},
      {"the next call, the last one late", 1, 17ms, 1ms},
      {"long past due", 2, 200ms, kShortestWake},
      {"a second ahead", 63, 0ms, 1010ms},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitForCall(c.calls, last, last + c.sinceLast), c.wait) << c.label;
  }
}

TEST(NotesCanChange, NotAtAllWhenStoppedAndAtTheWrapOfALoop) {
  TempWorkingDirectory directory;
  HandClockCore run;
  std::int64_t due = 0;
  Look(run.core, due);
  EXPECT_EQ(due, kNoChangeDue);
  // A selection of a whole note at tempo 300 (48 calls a pass): the next change is the wrap.
  const std::string song = "T300 C1 D";
  ASSERT_TRUE(run.core.PlaySelection(ControlTexts{ByteString(song), std::nullopt}, 5, 7).found);
  for (int i = 0; i < 40; ++i) run.Call();
  Look(run.core, due);
  EXPECT_GE(due, 1);
  EXPECT_EQ(due, run.core.CallsUntilLoopWrap());
  for (std::int64_t i = 0; i < due; ++i) run.Call();
  Look(run.core, due);
  EXPECT_EQ(due, run.core.CallsUntilLoopWrap()) << "the next pass's";
  run.core.Stop();
  Look(run.core, due);
  EXPECT_EQ(due, kNoChangeDue);
}

}  // namespace
