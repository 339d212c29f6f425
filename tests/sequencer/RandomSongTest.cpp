// Random byte strings through StartSong and many ticks: no crash, no undefined behaviour (run it
// under the sanitizers), and the clock's invariants hold after every call.
#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "tests/sequencer/SequencerTestSupport.h"

namespace orvel::test {
namespace {

// Bytes weighted toward MML so that random songs reach deep into the interpreter.
std::vector<char> RandomSong(std::mt19937& random) {
  static constexpr std::string_view kMml =
      "CDEFGABRcdefgabrOKLQVPTolqvpt<>[]:=+-#.0123456789  \r\n";
  std::uniform_int_distribution<int> length(0, 400);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> anyByte(1, 255);
  std::uniform_int_distribution<std::size_t> mmlByte(0, kMml.size() - 1);
  std::vector<char> song;
  for (int i = length(random); i > 0; --i) {
    const int choice = pick(random);
    song.push_back(choice < 75 ? kMml[mmlByte(random)] : static_cast<char>(anyByte(random)));
  }
  song.push_back('\0');
  song.shrink_to_fit();  // a read past the NUL leaves the allocation
  return song;
}

void ExpectInvariants(const CMmlSequencer& sequencer, const RecordingSound& sound,
                      std::size_t firstCallOfTick) {
  EXPECT_GE(sequencer.m_tempo, 10);
  EXPECT_LE(sequencer.m_tempo, 300);
  EXPECT_GE(sequencer.m_accumulator, 0.0f);
  EXPECT_LT(sequencer.m_accumulator, 1.0f);
  for (const MmlChannel& channel : sequencer.m_channels) {
    EXPECT_GE(channel.loopDepth, 0);
    EXPECT_LE(channel.loopDepth, 16);
    EXPECT_GE(channel.position, 0);
    EXPECT_LE(channel.position, channel.length + 1);
    EXPECT_EQ(channel.stopRequest, 0);
  }
  // At most one call per driven channel per timer call, in channel order.
  int32_t previousSlot = -1;
  for (std::size_t i = firstCallOfTick; i < sound.calls.size(); ++i) {
    const SoundCall& call = sound.calls[i];
    EXPECT_GT(call.slot, previousSlot);
    EXPECT_LT(call.slot, sequencer.DrivenChannelCount());
    previousSlot = call.slot;
  }
}

TEST(RandomSongTest, AnyBytesPlayWithoutFault) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> channelCount(-2, 18);
  std::uniform_int_distribution<int> tempo(10, 300);
  for (int song = 0; song < 300; ++song) {
    const std::vector<char> text = RandomSong(random);
    CMmlSequencer sequencer;
    sequencer.m_channelCount = channelCount(random);
    sequencer.StartSong(text.data());
    sequencer.m_tempo = tempo(random);
    sequencer.UpdateTempo();
    RecordingSound sound;
    for (int call = 0; call < 400; ++call) {
      const std::size_t first = sound.calls.size();
      ++sound.call;
      sequencer.Tick(sound);
      ExpectInvariants(sequencer, sound, first);
      if (HasFailure()) {
        ADD_FAILURE() << "song " << song << " failed at call " << sound.call;
        return;
      }
    }
    // Stopping silences whatever still sounds, once.
    sequencer.m_playing = false;
    RunCalls(sequencer, sound, 1);
    const std::size_t afterStop = sound.calls.size();
    RunCalls(sequencer, sound, 3);
    EXPECT_EQ(sound.calls.size(), afterStop);
  }
}

}  // namespace
}  // namespace orvel::test
