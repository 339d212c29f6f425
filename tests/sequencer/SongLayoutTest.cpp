// StartSong's split at ':' and the state ResetChannels leaves.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tests/sequencer/SequencerTestSupport.h"

namespace orvel::test {
namespace {

// The view is cut to the channel's own length because channel.text points into the whole song: for
// "C:D", channel 0 would otherwise read on past the colon.
std::string_view ChannelText(const MmlChannel& channel) {
  return {channel.text, static_cast<std::size_t>(channel.length)};
}

struct SplitCase {
  std::string song;
  std::vector<std::string> parts;  // channels 0.. as listed; all later channels empty
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsIntoSixteenChannels) {
  // The parameter owns the song string, which has to outlive the sequencer's use of it, since the
  // channels point into that text.
  const SplitCase& c = GetParam();
  CMmlSequencer sequencer;
  sequencer.StartSong(c.song.c_str());
  for (std::size_t i = 0; i < 16; ++i) {
    const std::string expected = i < c.parts.size() ? c.parts[i] : "";
    EXPECT_EQ(ChannelText(sequencer.m_channels[i]), expected) << "channel " << i;
  }
  // Channels past the text all start on its NUL.
  const MmlChannel& last = sequencer.m_channels[15];
  // With 16 parts, channel 15 holds the text "15", so the check applies only to shorter songs.
  if (c.parts.size() < 16) {
    // This compares addresses, not characters, so it also shows that the song is split in place
    // rather than copied.
    EXPECT_EQ(last.text, c.song.c_str() + c.song.size());
  }
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> parts;
  for (int i = 0; i < count; ++i) parts.push_back(std::to_string(i));
  return parts;
}

// Joined(3) gives "0:1:2", and Numbered(3) gives the matching parts "0", "1" and "2".
std::string Joined(int count) {
  std::string song;
  for (int i = 0; i < count; ++i) song += (i ? ":" : "") + std::to_string(i);
  return song;
}

// Line breaks next to a colon stay in the parts. The trailing colon of "C:" gives an empty channel
// 1, which looks the same as a channel past the text.
INSTANTIATE_TEST_SUITE_P(Songs, SplitTest,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"CDE", {"CDE"}},
                                           SplitCase{":CDE", {"", "CDE"}},
                                           SplitCase{"C::D", {"C", "", "D"}},
                                           SplitCase{"CDE\r\n:\r\nFGA", {"CDE\r\n", "\r\nFGA"}},
                                           SplitCase{"C:", {"C"}},
                                           SplitCase{Joined(16), Numbered(16)}));

// Channel 15 has to end at the colon after "15" instead of taking the rest, "15:16:17".
TEST(SplitTest, SeventeenthPartIsNeverRead) {
  const std::string song = Joined(18);
  CMmlSequencer sequencer;
  sequencer.StartSong(song.c_str());
  EXPECT_EQ(ChannelText(sequencer.m_channels[15]), "15");
}

TEST(SplitTest, TextEndsAtItsFirstNul) {
  // The explicit length keeps all four characters; built from the literal alone, the string would
  // already end at the NUL.
  const std::string song("C\0:D", 4);
  CMmlSequencer sequencer;
  sequencer.StartSong(song.c_str());
  EXPECT_EQ(ChannelText(sequencer.m_channels[0]), "C");
  EXPECT_EQ(sequencer.m_channels[1].length, 0);
}

TEST(SplitTest, NullTextIsAnEmptySong) {
  CMmlSequencer sequencer;
  sequencer.StartSong(nullptr);
  for (const MmlChannel& channel : sequencer.m_channels) EXPECT_EQ(channel.length, 0);
  EXPECT_TRUE(sequencer.m_playing);
}

void ExpectResetState(const CMmlSequencer& sequencer) {
  for (const MmlChannel& channel : sequencer.m_channels) {
    EXPECT_EQ(channel.position, 0);
    EXPECT_EQ(channel.countdown, 0);
    EXPECT_EQ(channel.defaultLength, 12);
    EXPECT_EQ(channel.octave, 2);
    EXPECT_EQ(channel.volume, 70);
    EXPECT_EQ(channel.pan, 0);
    EXPECT_EQ(channel.key, 0);
    EXPECT_EQ(channel.staccato, 0);
    EXPECT_EQ(channel.loopDepth, 0);
    EXPECT_EQ(channel.silent, 0);
  }
  EXPECT_EQ(sequencer.m_tempo, 100);
  // The comparison is exact: 0.33333334f is the float nearest to one third.
  EXPECT_EQ(sequencer.m_step, 0.33333334f);
  EXPECT_EQ(sequencer.m_accumulator, 0.0f);
  // Channel indexes run from 0 to 15, so 16 names no channel.
  EXPECT_EQ(sequencer.m_currentChannel, 16);
}

TEST(ResetTest, ConstructionGivesTheDefaults) {
  CMmlSequencer sequencer;
  ExpectResetState(sequencer);
  EXPECT_EQ(sequencer.m_channelCount, 4);
  EXPECT_FALSE(sequencer.m_playing);
  EXPECT_EQ(sequencer.m_channels[0].semitone, 0);
}

TEST(ResetTest, StartSongResetsEveryChannelAfterAPlayedSong) {
  // Commands and unclosed brackets in three parts leave state behind that ExpectResetState would
  // catch. The second song has five parts, so channel 4 goes from empty to "B".
  const std::string first = "T200 O5 V20 P10 K3 L8 Q4 [[C:O6 V1 R:[D";
  const std::string second = "E:F:G:A:B";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 16;
  sequencer.StartSong(first.c_str());
  RecordingSound sound;
  RunCalls(sequencer, sound, 50);
  sequencer.StartSong(second.c_str());
  ExpectResetState(sequencer);
  EXPECT_TRUE(sequencer.m_playing);
  EXPECT_EQ(ChannelText(sequencer.m_channels[4]), "B");
}

TEST(ResetTest, ChannelCountOnlyBoundsWhatTheClockDrives) {
  const std::string song = "C:D:E:F";
  CMmlSequencer sequencer;
  // All four parts are still split, but only channels 0 and 1 are driven, so channel 3 has its
  // text and stays at position 0.
  sequencer.m_channelCount = 2;
  sequencer.StartSong(song.c_str());
  EXPECT_EQ(ChannelText(sequencer.m_channels[3]), "F");
  RecordingSound sound;
  RunCalls(sequencer, sound, 200);
  for (const SoundCall& call : sound.calls) EXPECT_LT(call.slot, 2);
  EXPECT_EQ(sequencer.m_channels[3].position, 0);
}

TEST(ResetTest, DrivenChannelCountIsBounded) {
  CMmlSequencer sequencer;
  for (const auto& [count, driven] : std::vector<std::pair<int32_t, int32_t>>{
           {-5, 0}, {0, 0}, {1, 1}, {15, 15}, {16, 16}, {17, 16}, {1000, 16}}) {
    // The field is written directly, so the bound has to be applied when the count is read: -5
    // gives 0 and 17 gives 16.
    sequencer.m_channelCount = count;
    EXPECT_EQ(sequencer.DrivenChannelCount(), driven) << count;
  }
}

}  // namespace
}  // namespace orvel::test
