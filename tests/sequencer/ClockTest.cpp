// The tick clock: on which timer calls ticks fall, when notes start and stop, rests, staccato, the
// end of a channel, the idle state, and runaway loops.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/sequencer/SequencerTestSupport.h"

namespace orvel::test {
namespace {

using Calls = std::vector<SoundCall>;

// The loop songs below count their commands against this budget.
static_assert(CMmlSequencer::kStepCommandBudget == 16384);

constexpr int32_t kC2 = 11168, kD2 = 12528, kE2 = 14080;

struct TickCallsCase {
  int32_t tempo;
  std::vector<int64_t> firstTicks;
};

class TickCallsTest : public ::testing::TestWithParam<TickCallsCase> {};

// Notes of one tick each start at every tick, which shows where the float clock puts them.
TEST_P(TickCallsTest, TicksFallOnTheseCalls) {
  const std::string song = "L=1 [C]";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 1;
  sequencer.StartSong(song.c_str());
  sequencer.m_tempo = GetParam().tempo;
  sequencer.UpdateTempo();
  RecordingSound sound;
  const std::vector<int64_t>& expected = GetParam().firstTicks;
  RunCalls(sequencer, sound, expected.back());
  std::vector<int64_t> ticks;
  for (const SoundCall& call : sound.calls) ticks.push_back(call.call);
  EXPECT_EQ(ticks, expected);
}

INSTANTIATE_TEST_SUITE_P(Tempos, TickCallsTest,
                         ::testing::Values(TickCallsCase{100, {3, 6, 9, 12, 15, 18}},
                                           TickCallsCase{120, {3, 5, 8, 10, 13, 15}},
                                           TickCallsCase{150, {2, 4, 6, 8}},
                                           TickCallsCase{300, {1, 2, 3, 4, 5}},
                                           TickCallsCase{10, {30, 60, 90}}));

TEST(TickCallsTest, StepValuesOfTheTempo) {
  CMmlSequencer sequencer;
  for (const auto& [tempo, step] : std::vector<std::pair<int32_t, float>>{
           {100, 0.33333334f}, {120, 0.40000001f}, {150, 0.5f}, {300, 1.0f}, {10, 0.033333335f}}) {
    sequencer.m_tempo = tempo;
    sequencer.UpdateTempo();
    EXPECT_EQ(sequencer.m_step, step) << tempo;
  }
}

TEST(TickCallsTest, HundredTicksAtTempo100TakeThreeHundredCalls) {
  CMmlSequencer sequencer;
  const Calls calls = Trace(sequencer, "L=100 C C", 400);
  EXPECT_EQ(calls, (Calls{Play(3, 0, -15, 0, kC2), Play(303, 0, -15, 0, kC2)}));
}

struct SongCase {
  std::string song;
  int64_t calls;
  int32_t channels;
  Calls expected;
};

class SongTraceTest : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongTraceTest, MakesTheseCalls) {
  const SongCase& c = GetParam();
  CMmlSequencer sequencer;
  EXPECT_EQ(Trace(sequencer, c.song, c.calls, c.channels), c.expected) << "song: " << c.song;
}

INSTANTIATE_TEST_SUITE_P(
    Songs, SongTraceTest,
    ::testing::Values(
        SongCase{"C", 200, 1, {Play(3, 0, -15, 0, kC2), Stop(39, 0)}},
        SongCase{"CDE",
                 300,
                 1,
                 {Play(3, 0, -15, 0, kC2), Play(39, 0, -15, 0, kD2), Play(75, 0, -15, 0, kE2),
                  Stop(111, 0)}},
        // Staccato with gate 6: a quarter sounds 7 of its 12 ticks, an eighth 1 of its 6.
        SongCase{"T300 L4 Q5 C", 100, 1, {Play(3, 0, -15, 0, kC2), Stop(10, 0)}},
        SongCase{"T300 Q5 C8 D",
                 100,
                 1,
                 {Play(3, 0, -15, 0, kC2), Stop(4, 0), Play(9, 0, -15, 0, kD2), Stop(16, 0)}},
        SongCase{"T300 Q10 C", 100, 1, {Play(3, 0, -15, 0, kC2), Stop(15, 0)}},
        // A rest stops nothing, and the end after it stops nothing either.
        SongCase{"T300 C R", 100, 1, {Play(3, 0, -15, 0, kC2)}},
        SongCase{"T300 R C", 100, 1, {Play(15, 0, -15, 0, kC2), Stop(27, 0)}},
        // A text ending in a command that does not sound restarts the last note for one tick.
        SongCase{"T300 CDE T300",
                 100,
                 1,
                 {Play(3, 0, -15, 0, kC2), Play(15, 0, -15, 0, kD2), Play(27, 0, -15, 0, kE2),
                  Play(39, 0, -15, 0, kE2), Stop(40, 0)}},
        SongCase{"T300 CDE8\r\n:",
                 100,
                 1,
                 {Play(3, 0, -15, 0, kC2), Play(15, 0, -15, 0, kD2), Play(27, 0, -15, 0, kE2),
                  Play(33, 0, -15, 0, kE2), Stop(34, 0)}},
        // A note name takes the blanks after it (they could precede its accidental), so a line
        // break after a last note without a length is used up with it: the note just ends.
        SongCase{"T300 CDE\r\n:",
                 100,
                 1,
                 {Play(3, 0, -15, 0, kC2), Play(15, 0, -15, 0, kD2), Play(27, 0, -15, 0, kE2),
                  Stop(39, 0)}},
        SongCase{"T300 C V50",
                 100,
                 1,
                 {Play(3, 0, -15, 0, kC2), Play(15, 0, -100, 0, kC2), Stop(16, 0)}},
        SongCase{"T150", 100, 1, {Play(3, 0, -15, 0, kC2), Stop(5, 0)}},
        // Lengths 0 and 1 both last one tick.
        SongCase{"T300 L=0 C D L=1 E",
                 10,
                 1,
                 {Play(3, 0, -15, 0, kC2), Play(4, 0, -15, 0, kD2), Play(5, 0, -15, 0, kE2),
                  Stop(6, 0)}},
        // A tempo change takes effect from the next call.
        SongCase{
            "L=1 C T300 D", 10, 1, {Play(3, 0, -15, 0, kC2), Play(6, 0, -15, 0, kD2), Stop(7, 0)}},
        // Channels in index order, one call each per tick; empty channels are stopped at the first
        // tick.
        SongCase{"T300 C::E",
                 15,
                 4,
                 {Play(3, 0, -15, 0, kC2), Stop(3, 1), Play(3, 2, -15, 0, kE2), Stop(3, 3),
                  Stop(15, 0), Stop(15, 2)}},
        SongCase{"", 100, 3, {Stop(3, 0), Stop(3, 1), Stop(3, 2)}}, SongCase{"T300 C", 100, 0, {}},
        SongCase{"T300 C", 100, -3, {}},
        // Pitch, volume and pan reach the sound manager as converted.
        SongCase{"K28 O8 B+", 5, 1, {Play(3, 0, -15, 0, 7208960)}},
        SongCase{"V100 P63 O4 A", 5, 1, {Play(3, 0, -1, 9954, 75136)}},
        SongCase{"V=150 P=100 C", 5, 1, {Play(3, 0, 0, 15800, kC2)}},
        SongCase{"O=99999999999 K=99999999999 C",
                 5,
                 1,
                 {Play(3, 0, -15, 0, std::numeric_limits<int32_t>::max())}},
        // Loops with a finite count and no note run through within one step.
        SongCase{"V0[[V+1]5]4 C", 5, 1, {Play(3, 0, -1584, 0, kC2)}},
        // '[', 8191 passes of 'V+0' and ']8191', then 'C': 16384 commands, the whole budget.
        SongCase{"[V+0]8191 C", 5, 1, {Play(3, 0, -15, 0, kC2)}}));

// Runaway loops: a step that reads more than the command budget without reaching a note, a rest
// or the end ends its channel: the slot is stopped and the channel stays silent.
INSTANTIATE_TEST_SUITE_P(
    RunawayLoops, SongTraceTest,
    ::testing::Values(
        SongCase{"[T120]", 100, 1, {Stop(3, 0)}}, SongCase{"[]", 100, 1, {Stop(3, 0)}},
        SongCase{"T300 C[V+1]", 100, 1, {Play(3, 0, -15, 0, kC2), Stop(15, 0)}},
        SongCase{"T300 R[V+1]", 100, 1, {}},
        SongCase{std::string(16, '[') + "V+1" +
                     [] {
                       std::string closes;
                       for (int i = 0; i < 16; ++i) closes += "]255";
                       return closes;
                     }() +
                     "C",
                 100,
                 1,
                 {Stop(3, 0)}},
        SongCase{"[V+0]8192 C", 100, 1, {Stop(3, 0)}},  // two commands more than the budget
        SongCase{"T300 [T120]:C", 16, 2, {Stop(3, 0), Play(3, 1, -15, 0, kC2)}}));

TEST(RunawayLoopTest, EndedChannelCountsAsEnded) {
  const std::string song = "[T120]";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 1;
  sequencer.StartSong(song.c_str());
  RecordingSound sound;
  RunCalls(sequencer, sound, 3);
  EXPECT_TRUE(sequencer.ChannelEnded(0));
  EXPECT_EQ(sequencer.m_channels[0].loopDepth, 0);
  RunCalls(sequencer, sound, 300);
  EXPECT_EQ(sound.calls.size(), 1u);
}

TEST(IdleTest, StopSilencesEverySoundingChannelOnce) {
  const std::string song = "T300 C:R:D";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 4;
  sequencer.StartSong(song.c_str());
  RecordingSound sound;
  RunCalls(sequencer, sound, 5);
  sound.calls.clear();
  const float accumulator = sequencer.m_accumulator;
  const int32_t countdown = sequencer.m_channels[0].countdown;
  sequencer.m_playing = false;
  RunCalls(sequencer, sound, 10);
  // Channel 1 rests and channel 3 was stopped at the first tick: both are already silent.
  EXPECT_EQ(sound.calls, (Calls{Stop(6, 0), Stop(6, 2)}));
  EXPECT_EQ(sequencer.m_accumulator, accumulator);
  EXPECT_EQ(sequencer.m_channels[0].countdown, countdown);
}

// Stop, unlike a bare idle, also reaches the channels that rest while their last note rings.
TEST(IdleTest, StopSongStopsEveryDrivenSlotOnceRestingOrNot) {
  const std::string song = "T300 C:R:D:";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 5;
  sequencer.StartSong(song.c_str());
  RecordingSound sound;
  RunCalls(sequencer, sound, 5);
  sound.calls.clear();
  const float accumulator = sequencer.m_accumulator;
  sequencer.StopSong();
  EXPECT_FALSE(sequencer.m_playing);
  RunCalls(sequencer, sound, 10);
  EXPECT_EQ(sound.calls, (Calls{Stop(6, 0), Stop(6, 1), Stop(6, 2), Stop(6, 3), Stop(6, 4)}));
  EXPECT_EQ(sequencer.m_accumulator, accumulator);
  for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(sequencer.m_channels[c].silent, 1) << c;
}

TEST(IdleTest, StopSongWaitsForAnIdleTickAndPlayOvertakesIt) {
  const std::string song = "T300 CR";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 1;
  sequencer.StartSong(song.c_str());
  RecordingSound sound;
  RunCalls(sequencer, sound, 16);  // C at call 3, its rest from call 15
  sequencer.StopSong();
  sequencer.StartSong(song.c_str());  // Play again before any tick saw the Stop
  sound.calls.clear();
  RunCalls(sequencer, sound, 3);
  EXPECT_EQ(sound.calls, (Calls{Play(19, 0, -15, 0, kC2)}));
  sequencer.m_playing = false;  // a plain idle, as at close: the sounding channel only
  sound.calls.clear();
  RunCalls(sequencer, sound, 2);
  EXPECT_EQ(sound.calls, (Calls{Stop(20, 0)}));
}
TEST(IdleTest, BeforeAnySongEveryDrivenSlotIsStoppedOnce) {
  CMmlSequencer sequencer;
  RecordingSound sound;
  RunCalls(sequencer, sound, 3);
  EXPECT_EQ(sound.calls, (Calls{Stop(1, 0), Stop(1, 1), Stop(1, 2), Stop(1, 3)}));
}

TEST(ChannelStateTest, EndedMeansTextUsedUpAndSilent) {
  const std::string song = "C:R8 C:";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 3;
  sequencer.StartSong(song.c_str());
  sequencer.m_tempo = 300;  // a tick at every call
  sequencer.UpdateTempo();
  RecordingSound sound;
  EXPECT_FALSE(sequencer.ChannelEnded(0));
  RunCalls(sequencer, sound, 1);
  EXPECT_FALSE(sequencer.ChannelEnded(0));  // C is sounding
  EXPECT_FALSE(sequencer.ChannelEnded(1));  // a rest with text after it
  EXPECT_TRUE(sequencer.ChannelEnded(2));   // empty, stopped at the first tick
  RunCalls(sequencer, sound, 12);
  EXPECT_TRUE(sequencer.ChannelEnded(0));
  EXPECT_FALSE(sequencer.ChannelEnded(1));  // its C sounds
  EXPECT_TRUE(sequencer.ChannelEnded(-1));  // no such channel: nothing to wait for
  EXPECT_TRUE(sequencer.ChannelEnded(16));
}

TEST(ChannelStateTest, StopRequestIsClearBetweenTicks) {
  const std::string song = "T300 Q5 L4 [C R D8]3";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 1;
  sequencer.StartSong(song.c_str());
  RecordingSound sound;
  for (int i = 0; i < 200; ++i) {
    RunCalls(sequencer, sound, 1);
    ASSERT_EQ(sequencer.m_channels[0].stopRequest, 0) << "after call " << sound.call;
  }
}

TEST(ChannelStateTest, SemitoneStartsAtCAndCarriesAcrossSongs) {
  CMmlSequencer sequencer;
  EXPECT_EQ(Trace(sequencer, "V50", 3), (Calls{Play(3, 0, -100, 0, kC2)}));
  EXPECT_EQ(Trace(sequencer, "A", 3), (Calls{Play(3, 0, -15, 0, 18784)}));
  EXPECT_EQ(Trace(sequencer, "V50", 3), (Calls{Play(3, 0, -100, 0, 18784)}));
}

TEST(ChannelStateTest, EndedChannelCountdownStopsAtAFloor) {
  const std::string song = "C";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 1;
  sequencer.StartSong(song.c_str());
  sequencer.m_tempo = 300;
  sequencer.UpdateTempo();
  RecordingSound sound;
  RunCalls(sequencer, sound, 20);
  ASSERT_TRUE(sequencer.ChannelEnded(0));
  EXPECT_EQ(sequencer.m_channels[0].countdown, -7);  // 0 at tick 13, then one less per tick
  sequencer.m_channels[0].countdown = std::numeric_limits<int32_t>::min() + 2;
  RunCalls(sequencer, sound, 5);
  EXPECT_EQ(sequencer.m_channels[0].countdown, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(sound.calls.size(), 2u);
}

TEST(ChannelStateTest, EndlessLoopCounterDoesNotOverflow) {
  const std::string song = "L=1 [C]";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 1;
  sequencer.StartSong(song.c_str());
  sequencer.m_tempo = 300;
  sequencer.UpdateTempo();
  RecordingSound sound;
  RunCalls(sequencer, sound, 3);
  sequencer.m_channels[0].loopCounters[0] = std::numeric_limits<int32_t>::max() - 1;
  RunCalls(sequencer, sound, 5);
  EXPECT_EQ(sequencer.m_channels[0].loopCounters[0], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(sound.calls.size(), 8u);
}

}  // namespace
}  // namespace orvel::test
