#pragma once
// How long a song plays, measured by running a private copy of the sequencer with a sound
// stub: where each channel ends, where an endless loop begins and how long one pass takes, and
// the range of notes the song sounds. Counted in timer calls (16 ms each, call 1 is the first
// after Play), as the trace numbers them.
#include <array>
#include <cstdint>

#include "sequencer/MmlSequencer.h"

struct ChannelTimeline {
  bool driven = false;       // channel < channel count
  std::int64_t endCall = 0;  // call at which the channel ended (text used up, slot stopped); 0
                             // if it never sounded; -1 when it loops forever; the call limit
                             // when it was still going there
  std::int64_t loopStartCall = -1;    // endless loop: call at which its first pass began
  std::int64_t loopCalls = 0;         // endless loop: calls one pass takes
  std::int32_t loopStartOffset = -1;  // endless loop: byte offset in the song just after its '['
  // Note numbers the channel started (lowest, highest); meaningful when sounded is true.
  bool sounded = false;
  std::int32_t lowestNote = 0;
  std::int32_t highestNote = 0;
};

struct SongTimeline {
  std::array<ChannelTimeline, CMmlSequencer::kChannelCount> channels{};
  std::int64_t endCall = 0;  // every driven channel ended; -1 when any loops forever
  bool cutAtLimit = false;   // the call limit was reached first
  // Over every driven channel that sounded.
  bool sounded = false;
  std::int32_t lowestNote = 0;
  std::int32_t highestNote = 0;
};

// Positions just after each '[' of a channel whose loop repeats forever (its ']' has no count, or
// 0). Loops nest by the text alone, so this is read from the text as the interpreter walks it.
struct EndlessLoopStarts {
  std::array<std::int32_t, 64> starts{};  // the first 64; a channel enters one long before
  std::int32_t count = 0;
  bool Holds(std::int32_t start) const;
};
EndlessLoopStarts FindEndlessLoopStarts(const MmlChannel& channel);

// song is NUL-terminated code page 932 text, split as Play splits it; channelCount as the
// settings give it (bounded to 0..16 as the clock bounds it). Runs at most callLimit calls.
SongTimeline MeasureSongTimeline(const char* song, std::int32_t channelCount,
                                 std::int64_t callLimit);
