// Playing from a place in the song, a selection in a loop, and mute and solo, on the core with
// the clock's calls made by hand: what each call starts is read off the fake sound buffers.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/DialogCore.h"
#include "app/core/PlaybackClock.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"
#include "tests/support/DialogCoreTestAccess.h"

namespace {

// A slot's voice started at a timer call (counted from the command), with its controls.
struct Start {
  std::int64_t call;
  int slot;
  LONG volume;
  LONG pan;
  DWORD rate;
  bool operator==(const Start&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Start& s) {
  return out << s.call << " play " << s.slot << ' ' << s.volume << ' ' << s.pan << ' ' << s.rate;
}
using Starts = std::vector<Start>;

constexpr int kSlots = 4;

// A started core on the fake device with four voices and the default channel count of four.
class PlayingCore {
 public:
  PlayingCore() {
    FakeSoundDevice::Install();
    EXPECT_TRUE(core.InitSoundDevice(DummyWindow()));
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::string name = "voice" + std::to_string(slot) + ".wav";
      WriteBytes(name, MakeWave(64));
      EXPECT_TRUE(DialogCoreTestAccess::Sound(core).LoadVoice(slot, name, 0, 0));
    }
    g_mainDialog = &core;
  }
  ~PlayingCore() { FakeSoundDevice::Uninstall(); }

  FakeSoundBuffer& Buffer(int slot) {
    return *dynamic_cast<FakeSoundBuffer*>(core.Sound().SlotBuffer(slot));
  }
  bool Ringing(int slot) {
    DWORD status = 0;
    Buffer(slot).GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  }

  // Timer calls `count` more, noting every start.
  void Run(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      ++m_call;
      std::array<int, kSlots> before{};
      for (int slot = 0; slot < kSlots; ++slot) before[slot] = Buffer(slot).PlayCount();
      TimerProc(1, 0, kTimerTag, 0, 0);
      for (int slot = 0; slot < kSlots; ++slot) {
        if (Buffer(slot).PlayCount() == before[slot]) continue;
        LONG volume = 0;
        LONG pan = 0;
        DWORD rate = 0;
        Buffer(slot).GetVolume(&volume);
        Buffer(slot).GetPan(&pan);
        Buffer(slot).GetFrequency(&rate);
        starts.push_back({m_call, slot, volume, pan, rate});
      }
    }
  }
  std::int64_t Call() const { return m_call; }

  DialogCore core;
  Starts starts;

 private:
  std::int64_t m_call = 0;
};

ControlTexts Song(const std::string& song) { return ControlTexts{ByteString(song), std::nullopt}; }

// The starts of a play from the beginning from call `from` on, counted again from 1 there.
Starts TailFrom(const Starts& full, std::int64_t from) {
  Starts tail;
  for (Start s : full) {
    if (s.call < from) continue;
    s.call -= from - 1;
    tail.push_back(s);
  }
  return tail;
}

Starts FullRun(const std::string& song, std::int64_t calls) {
  PlayingCore full;
  full.core.Play(Song(song));
  full.Run(calls);
  return full.starts;
}

struct FromHereCase {
  const char* label;
  std::string song;
  std::string mark;        // the text the place is just before (its first occurrence)
  bool line;               // F6: from the start of that place's line
  std::int64_t startCall;  // worked out by hand from the clock's rules
};
void PrintTo(const FromHereCase& c, std::ostream* os) { *os << c.label; }

class FromHereTest : public ::testing::TestWithParam<FromHereCase> {
 protected:
  TempWorkingDirectory m_directory;
};

constexpr std::int64_t kCalls = 400;

TEST_P(FromHereTest, StartsEqualTheFullPlaysFromThatTickOn) {
  const FromHereCase& c = GetParam();
  const auto offset = static_cast<std::int32_t>(c.song.find(c.mark));
  ASSERT_GE(offset, 0);
  const Starts full = FullRun(c.song, kCalls);

  PlayingCore fromHere;
  const PlayRegionStart region = c.line ? fromHere.core.PlayFromLine(Song(c.song), offset)
                                        : fromHere.core.PlayFromCursor(Song(c.song), offset);
  ASSERT_TRUE(region.found);
  EXPECT_EQ(region.startCall, c.startCall);
  fromHere.Run(kCalls - c.startCall + 1);
  ASSERT_FALSE(fromHere.starts.empty());
  EXPECT_EQ(fromHere.starts.front().call, 1);  // the place's note sounds at the first call
  EXPECT_EQ(fromHere.starts, TailFrom(full, c.startCall));
}

// Tempo 100: ticks on every third call from call 3; T150 every second call, T300 every call.
INSTANTIATE_TEST_SUITE_P(
    Songs, FromHereTest,
    ::testing::Values(
        FromHereCase{"ThirdNote", "CDE", "E", false, 75},
        FromHereCase{"OctavesBefore", "O3 C > D < E O5 F:O1 L2 C D", "F", false, 111},
        // The tempo falls at the second note; the third comes 12 calls later.
        FromHereCase{"TempoChange", "C T300 D E:L8 GGGGGGGG", "E", false, 51},
        // The fourth eighth of channel 1 at tick 19, two calls a tick after T150.
        FromHereCase{"SecondChannel", "T150 C D E:O3 L8 CDEFGABC", "FGABC", false, 39},
        // Inside a loop: its first pass.
        FromHereCase{"InsideALoop", "V90 [C D]2 E:P20 G A B", "D]", false, 39},
        FromHereCase{"InsideAnEndlessLoop", "T300 C [D E]0:L8 GGGGGGGGGG", "E]", false, 27},
        FromHereCase{"LineStart", "C\r\nD E\r\nF:L4 GABGAB", "E", true, 39},
        // A rest at the place: the channel is reached there, the others sound on.
        FromHereCase{"OnARest", "C R D:EFGA", "R", false, 39},
        // Past the channel's last note: the other channels play on from where it ends.
        FromHereCase{"AfterTheEnd", "C D   :EFGABC", "   ", false, 75}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

struct NeverReachedCase {
  const char* label;
  std::string song;
  std::string mark;
};
void PrintTo(const NeverReachedCase& c, std::ostream* os) { *os << c.label; }

class NeverReachedTest : public ::testing::TestWithParam<NeverReachedCase> {
 protected:
  TempWorkingDirectory m_directory;
};

TEST_P(NeverReachedTest, PlaysFromTheBeginning) {
  const NeverReachedCase& c = GetParam();
  const auto offset = static_cast<std::int32_t>(c.song.find(c.mark));
  ASSERT_GE(offset, 0);
  PlayingCore fromHere;
  EXPECT_FALSE(fromHere.core.PlayFromCursor(Song(c.song), offset).found);
  fromHere.Run(kCalls);
  EXPECT_EQ(fromHere.starts, FullRun(c.song, kCalls));
  EXPECT_FALSE(fromHere.starts.empty());
}

INSTANTIATE_TEST_SUITE_P(Places, NeverReachedTest,
                         ::testing::Values(
                             // Four channels are driven; the fifth is not.
                             NeverReachedCase{"ChannelNotDriven", "C:D:E:F:GAB", "AB"},
                             NeverReachedCase{"BehindAnEndlessLoop", "[C D]0 E:G", "E"},
                             NeverReachedCase{"PastTheSixteenthColon", "C:::::::::::::::::X", "X"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

class SelectionLoopTest : public ::testing::Test {
 protected:
  TempWorkingDirectory m_directory;
};

TEST_F(SelectionLoopTest, EachPassStartsTheSameNotes) {
  // D and E of channel 0 selected: D at call 15, F (outside) at 39, so a pass is 24 calls.
  const std::string song = "T300 CDEFG:L8 O3 CDEFGABCDEFG";
  const auto from = static_cast<std::int32_t>(song.find("DE"));
  const Starts full = FullRun(song, 200);
  PlayingCore looping;
  const PlayRegionStart region = looping.core.PlaySelection(Song(song), from, from + 2);
  ASSERT_TRUE(region.found);
  EXPECT_EQ(region.startCall, 15);
  EXPECT_EQ(region.loopCalls, 24);
  looping.Run(24 * 4);
  const Starts pass = TailFrom(full, 15);
  Starts expected;
  for (int p = 0; p < 4; ++p) {
    for (Start s : pass) {
      if (s.call > 24) break;
      s.call += 24 * p;
      expected.push_back(s);
    }
  }
  EXPECT_EQ(looping.starts, expected);
  // Stop ends the loop: nothing more starts.
  looping.core.Stop();
  const std::size_t count = looping.starts.size();
  looping.Run(50);
  EXPECT_EQ(looping.starts.size(), count);
}

TEST_F(SelectionLoopTest, PlayFromTheBeginningEndsTheLoop) {
  const std::string song = "T300 CDEFG";
  PlayingCore player;
  player.core.PlaySelection(Song(song), 6, 8);
  player.Run(10);
  player.core.Play(Song(song));
  player.starts.clear();
  const std::int64_t at = player.Call();
  player.Run(100);
  Starts shifted = player.starts;
  for (Start& s : shifted) s.call -= at;
  EXPECT_EQ(shifted, FullRun(song, 100));
}

class MuteTest : public ::testing::Test {
 protected:
  static Starts Of(const Starts& starts, int slot, bool keep) {
    Starts out;
    for (const Start& s : starts) {
      if ((s.slot == slot) == keep) out.push_back(s);
    }
    return out;
  }
  TempWorkingDirectory m_directory;
};

const std::string kTwoParts = "T300 CDEFGABC:O3 GABCDEFG";

TEST_F(MuteTest, AMutedChannelNeverStartsAndTheOthersAreUnchanged) {
  const Starts full = FullRun(kTwoParts, 120);
  PlayingCore player;
  player.core.ToggleMute(1);
  player.core.Play(Song(kTwoParts));
  player.Run(120);
  EXPECT_TRUE(Of(player.starts, 1, true).empty());
  EXPECT_EQ(player.starts, Of(full, 1, false));
  EXPECT_EQ(player.core.AudibleChannels(), 0xFFFDu);
}

TEST_F(MuteTest, SoloSoundsOnlyTheSoloedChannels) {
  const Starts full = FullRun(kTwoParts, 120);
  PlayingCore player;
  player.core.ToggleSolo(1);
  player.core.Play(Song(kTwoParts));
  player.Run(120);
  EXPECT_EQ(player.starts, Of(full, 1, true));
  EXPECT_EQ(player.core.AudibleChannels(), 0x0002u);
  // Muting the soloed channel silences it too; taking the solo back sounds the rest again.
  player.core.ToggleMute(1);
  EXPECT_EQ(player.core.AudibleChannels(), 0u);
  player.core.ToggleSolo(1);
  EXPECT_EQ(player.core.AudibleChannels(), 0xFFFDu);
}

TEST_F(MuteTest, MutingStopsTheRingingVoiceAndUnmutingResumesAtTheNextNote) {
  const Starts full = FullRun(kTwoParts, 120);
  PlayingCore player;
  player.core.Play(Song(kTwoParts));
  player.Run(20);  // channel 1's second note started at call 15
  ASSERT_TRUE(player.Ringing(1));
  player.core.ToggleMute(1);
  player.Run(1);
  EXPECT_FALSE(player.Ringing(1));
  player.Run(9);              // call 30: in the middle of the note that started at 27
  player.core.ToggleMute(1);  // back, but not before its next note, at call 39
  player.Run(90);
  Starts expected;
  for (const Start& s : full) {
    if (s.slot != 1 || s.call <= 20 || s.call >= 39) expected.push_back(s);
  }
  EXPECT_EQ(player.starts, expected);
}

}  // namespace
