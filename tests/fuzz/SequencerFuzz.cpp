// Any bytes as a song: StartSong and a few thousand timer calls, with Stop and a second Play.
// The first two bytes choose the channel count and when Stop is pressed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sequencer/MmlSequencer.h"

namespace {

struct CheckingSound {
  void RequestPlay(int32_t slot, int32_t, int32_t, int32_t) { Check(slot); }
  void StopSlot(int32_t slot) { Check(slot); }
  void Check(int32_t slot) {
    if (slot < 0 || slot >= CMmlSequencer::kChannelCount || slot <= lastSlot) std::abort();
    lastSlot = slot;
  }
  int32_t lastSlot = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int32_t channelCount = static_cast<int32_t>(data[0] % 20) - 2;
  const int32_t stopAt = 100 + data[1] * 8;
  // The song in a buffer of exactly its size, so a read past its NUL is caught.
  std::vector<char> song(data + 2, data + size);
  song.push_back('\0');
  song.shrink_to_fit();

  CMmlSequencer sequencer;
  sequencer.m_channelCount = channelCount;
  sequencer.StartSong(song.data());
  CheckingSound sound;
  for (int32_t call = 0; call < 3000; ++call) {
    if (call == stopAt) sequencer.m_playing = false;
    if (call == stopAt + 5) sequencer.StartSong(song.data());
    sound.lastSlot = -1;
    sequencer.Tick(sound);
    for (const MmlChannel& channel : sequencer.m_channels) {
      if (channel.loopDepth < 0 || channel.loopDepth > 16 || channel.stopRequest != 0) std::abort();
    }
  }
  return 0;
}
