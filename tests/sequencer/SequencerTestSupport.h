#pragma once
// Helpers shared by the sequencer's tests: a sound manager stand-in that records every call with
// the number of the timer call it came in, and drivers for the interpreter and the clock.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sequencer/MmlSequencer.h"

namespace orvel::test {

struct SoundCall {
  int64_t call = 0;
  bool play = false;
  int32_t slot = 0;
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t rate = 0;

  bool operator==(const SoundCall&) const = default;
};

inline SoundCall Play(int64_t call, int32_t slot, int32_t volume, int32_t pan, int32_t rate) {
  return {call, true, slot, volume, pan, rate};
}
inline SoundCall Stop(int64_t call, int32_t slot) { return {call, false, slot, 0, 0, 0}; }

inline std::ostream& operator<<(std::ostream& out, const SoundCall& c) {
  out << c.call << (c.play ? " play " : " stop ") << c.slot;
  if (c.play) out << ' ' << c.volume << ' ' << c.pan << ' ' << c.rate;
  return out;
}

class RecordingSound {
 public:
  void RequestPlay(int32_t slot, int32_t volume, int32_t pan, int32_t rate) {
    calls.push_back({call, true, slot, volume, pan, rate});
  }
  void StopSlot(int32_t slot) { calls.push_back({call, false, slot, 0, 0, 0}); }

  int64_t call = 0;
  std::vector<SoundCall> calls;
};

// Runs timer calls first+1 .. first+count on the sequencer, numbering them for the recorder.
inline void RunCalls(CMmlSequencer& sequencer, RecordingSound& sound, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    ++sound.call;
    sequencer.Tick(sound);
  }
}

// Starts song on a sequencer driving channelCount channels and returns every call of the first
// `calls` timer calls. The song text is kept by the caller.
inline std::vector<SoundCall> Trace(CMmlSequencer& sequencer, const std::string& song,
                                    int64_t calls, int32_t channelCount = 1) {
  sequencer.m_channelCount = channelCount;
  sequencer.StartSong(song.c_str());
  RecordingSound sound;
  RunCalls(sequencer, sound, calls);
  return sound.calls;
}

// A note or rest read by the interpreter.
struct ReadNote {
  bool rest = false;
  int32_t semitone = 0;
  int32_t ticks = 0;

  bool operator==(const ReadNote&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ReadNote& n) {
  return out << (n.rest ? "R" : "N") << n.semitone << '/' << n.ticks;
}

inline ReadNote N(int32_t semitone, int32_t ticks) { return {false, semitone, ticks}; }
inline ReadNote R(int32_t ticks) { return {true, 0, ticks}; }

// Steps channel 0 of song as the clock would and lists the notes and rests read, until the text
// is used up or maxNotes were read.
inline std::vector<ReadNote> ReadNotes(CMmlSequencer& sequencer, const std::string& song,
                                       std::size_t maxNotes = 64) {
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  std::vector<ReadNote> notes;
  constexpr int32_t kUnset = -12345;
  for (int guard = 0;
       guard < 100000 && channel.position < channel.length && notes.size() < maxNotes; ++guard) {
    channel.countdown = kUnset;
    for (int commands = 0; commands < 100000 && !sequencer.StepChannel(channel); ++commands) {
    }
    if (channel.countdown != kUnset) {
      const bool rest = channel.silent != 0;
      notes.push_back({rest, rest ? 0 : channel.semitone, channel.countdown});
    }
  }
  return notes;
}

// Interprets the whole of channel 0's text (without the clock) so its fields can be checked.
inline MmlChannel& RunText(CMmlSequencer& sequencer, const std::string& song) {
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  for (int guard = 0; guard < 100000 && channel.position < channel.length; ++guard) {
    sequencer.StepChannel(channel);
  }
  return channel;
}

// A channel whose text is exactly the given bytes, for the readers.
inline MmlChannel ChannelOver(const std::string& text) {
  MmlChannel channel;
  channel.text = text.c_str();
  channel.length = static_cast<int32_t>(std::strcspn(text.c_str(), ":"));
  return channel;
}

}  // namespace orvel::test
