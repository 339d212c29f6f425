// The song's timeline: where channels end and endless loops begin, counted in timer calls, for a
// table of songs worked out by hand from the clock's rules (at tempo 100 the first tick falls on
// call 3; after T300 every call carries a tick; a quarter note is 12 ticks).
#include "sequencer/SongTimeline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ChannelExpect {
  bool driven;
  std::int64_t endCall;
  std::int64_t loopStartCall = -1;
  std::int64_t loopCalls = 0;
  std::int32_t loopStartOffset = -1;
};

struct TimelineCase {
  const char* label;
  std::string song;
  std::int32_t channelCount;
  std::int64_t callLimit;
  std::vector<ChannelExpect> channels;  // from channel 0; the rest are not driven
  std::int64_t endCall;
  bool cut;
};
void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.label; }

class SongTimelineTest : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(SongTimelineTest, ChannelsEndAndLoopOnTheseCalls) {
  const TimelineCase& c = GetParam();
  const SongTimeline timeline = MeasureSongTimeline(c.song.c_str(), c.channelCount, c.callLimit);
  for (std::size_t i = 0; i < timeline.channels.size(); ++i) {
    const ChannelTimeline& got = timeline.channels[i];
    const ChannelExpect want = i < c.channels.size() ? c.channels[i] : ChannelExpect{false, 0};
    EXPECT_EQ(got.driven, want.driven) << "channel " << i;
    EXPECT_EQ(got.endCall, want.endCall) << "channel " << i;
    EXPECT_EQ(got.loopStartCall, want.loopStartCall) << "channel " << i;
    EXPECT_EQ(got.loopCalls, want.loopCalls) << "channel " << i;
    EXPECT_EQ(got.loopStartOffset, want.loopStartOffset) << "channel " << i;
  }
  EXPECT_EQ(timeline.endCall, c.endCall);
  EXPECT_EQ(timeline.cutAtLimit, c.cut);
}

constexpr std::int64_t kLimit = 100000;

INSTANTIATE_TEST_SUITE_P(
    Songs, SongTimelineTest,
    ::testing::Values(
        TimelineCase{"ThreeQuarters", "CDE", 1, kLimit, {{true, 111}}, 111, false},
        TimelineCase{"Fast", "T300 CDE", 1, kLimit, {{true, 39}}, 39, false},
        // T150 takes a tick every second call, T300 every call.
        TimelineCase{"TempoChanges", "T150 C T300 C", 1, kLimit, {{true, 39}}, 39, false},
        // C C D C C D, then the last D restarted for one tick after the loop's end.
        TimelineCase{"NestedFiniteLoops", "T300 [[C]2D]2", 1, kLimit, {{true, 76}}, 76, false},
        TimelineCase{"EndsOnARest", "T300 CR", 1, kLimit, {{true, 27}}, 27, false},
        TimelineCase{"OnlyRests", "R", 1, kLimit, {{true, 0}}, 0, false},
        TimelineCase{"EmptyChannel", "", 1, kLimit, {{true, 0}}, 0, false},
        TimelineCase{"RunawayLoopEnds", "[T120]", 1, kLimit, {{true, 0}}, 0, false},
        TimelineCase{"EndlessBracket", "T300 C[DE]", 1, kLimit, {{true, -1, 15, 24, 7}}, -1, false},
        TimelineCase{"EndlessZero", "T300 [C]0", 1, kLimit, {{true, -1, 3, 12, 6}}, -1, false},
        TimelineCase{
            "EndlessAroundFinite", "T300 [[C]2D]", 1, kLimit, {{true, -1, 3, 36, 6}}, -1, false},
        // The outer loop's ']' is never reached: the inner one is the loop that repeats.
        TimelineCase{
            "EndlessInsideEndless", "T300 [C[D]]", 1, kLimit, {{true, -1, 15, 12, 8}}, -1, false},
        // The offset counts from the song's start, across the first channel and its ':'.
        TimelineCase{"SecondChannelLoops",
                     "T300 C:[D]",
                     2,
                     kLimit,
                     {{true, 15}, {true, -1, 3, 12, 8}},
                     -1,
                     false},
        TimelineCase{"ChannelBeyondTheCount", "C:D", 1, kLimit, {{true, 39}}, 39, false},
        TimelineCase{"LongerChannelDecides",
                     "C:CC::",
                     4,
                     kLimit,
                     {{true, 39}, {true, 75}, {true, 0}, {true, 0}},
                     75,
                     false},
        TimelineCase{"NoChannels", "CDE", 0, kLimit, {}, 0, false},
        TimelineCase{"CutAtTheLimit", "CDE", 1, 50, {{true, 50}}, 50, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(SongTimelineNotes, RangeOfTheNotesStarted) {
  // O3 C is note -12, O5 E note 16; the rest on channel 1 starts nothing.
  const SongTimeline timeline = MeasureSongTimeline("O3 C O5 E O4 C:O6 R:O1 A", 2, kLimit);
  EXPECT_TRUE(timeline.sounded);
  EXPECT_EQ(timeline.lowestNote, -12);
  EXPECT_EQ(timeline.highestNote, 16);
  EXPECT_TRUE(timeline.channels[0].sounded);
  EXPECT_FALSE(timeline.channels[1].sounded);
  EXPECT_FALSE(timeline.channels[2].sounded);  // not driven
}

TEST(SongTimelineNotes, TenMinutesOfSongAreMeasuredWhole) {
  // 1250 quarter notes at tempo 120: ten minutes of calls, the last note's end on call 37503.
  std::string song = "T120 ";
  for (int i = 0; i < 1250; ++i) song += "C";
  const SongTimeline timeline = MeasureSongTimeline(song.c_str(), 1, kLimit);
  EXPECT_FALSE(timeline.cutAtLimit);
  EXPECT_EQ(timeline.endCall, 37503);
}

}  // namespace
