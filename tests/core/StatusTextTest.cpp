// The status line's text.
#include "app/core/StatusText.h"

#include <gtest/gtest.h>

#include "tests/core/CoreTestSupport.h"

namespace {

SongTimeline Finite(std::int64_t endCall, bool cut = false) {
  SongTimeline timeline;
  timeline.endCall = endCall;
  timeline.cutAtLimit = cut;
  return timeline;
}

SongTimeline Endless(std::int64_t passCalls) {
  SongTimeline timeline;
  timeline.endCall = -1;
  timeline.channels[1].endCall = -1;
  timeline.channels[1].loopCalls = passCalls;
  timeline.channels[0].endCall = 500;
  return timeline;
}

TEST(StatusTextTest, TimesAreMinutesAndSecondsOfTimerCalls) {
  EXPECT_EQ(FormatPlayTime(0), "0:00");
  EXPECT_EQ(FormatPlayTime(62), "0:00");     // 0.992 s
  EXPECT_EQ(FormatPlayTime(63), "0:01");     // 1.008 s
  EXPECT_EQ(FormatPlayTime(3875), "1:02");   // 62 s
  EXPECT_EQ(FormatPlayTime(14063), "3:45");  // 225.008 s
  EXPECT_EQ(FormatPlayTime(225000), "60:00");
  EXPECT_EQ(FormatPlayTime(-5), "0:00");
}

struct StatusCase {
  const char* label;
  bool playing;
  std::int64_t position;
  SongTimeline timeline;
  std::int32_t tempo;
  std::int32_t line;
  std::int32_t column;
  const char* utf8;
};

TEST(StatusTextTest, PlayingShowsTimeLengthTempoAndPlace) {
  const StatusCase cases[] = {
      {"Idle", false, 0, Finite(100), 100, 3, 7, "3:7"},
      {"Finite", true, 3875, Finite(14063), 120, 12, 5, "1:02 / 3:45   テンポ 120   12:5"},
      {"LoopsForever", true, 63, Endless(1500), 150, 1, 1,
       "0:01 / ∞ (ループ 0:24)   テンポ 150   1:1"},
      {"Ended", true, 20000, Finite(14063), 120, 1, 1, "3:45 / 3:45   テンポ 120   1:1"},
      {"LongerThanMeasured", true, 0, Finite(225000, true), 100, 2, 1,
       "0:00 / 60:00 以上   テンポ 100   2:1"},
  };
  for (const StatusCase& c : cases) {
    StatusFields fields;
    fields.playing = c.playing;
    fields.positionCall = c.position;
    fields.timeline = &c.timeline;
    fields.tempo = c.tempo;
    fields.line = c.line;
    fields.column = c.column;
    EXPECT_EQ(FormatStatusText(fields), Utf8ToCp932(c.utf8)) << c.label;
  }
}

TEST(StatusTextTest, AMeasuredEndlessSongShowsOnePassLength) {
  // Four quarters at tempo 100: 48 ticks, 144 calls, 2.3 s a pass.
  const SongTimeline timeline = MeasureSongTimeline("C:[CDEF]", 2, 10000);
  StatusFields fields;
  fields.playing = true;
  fields.timeline = &timeline;
  EXPECT_EQ(FormatStatusText(fields), Utf8ToCp932("0:00 / ∞ (ループ 0:02)   テンポ 100   1:1"));
}

}  // namespace
