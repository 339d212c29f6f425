#pragma once
// Where a song starts when it plays from a place in its text: the song runs from its beginning on
// a private sequencer, without sound, until the channel holding the place reads a note or rest
// at or after it; every channel then goes on from that tick with the state it has there. With a
// selection, also the tick at which that channel leaves it, for playing the stretch in a loop.
#include <cstdint>

#include "sequencer/MmlSequencer.h"

// The longest run searched: an hour of timer calls. A place not reached by then plays the song
// from its beginning.
inline constexpr std::int64_t kPlayRegionCallLimit = 225000;

struct PlayRegionStart {
  // False when the place is never reached: in no channel (past the sixteenth ':'), in a channel
  // the settings do not drive, or behind an endless loop. The song then plays from its
  // beginning, as Play does. A place after a channel's last note is reached when that channel
  // ends: the other channels play on from there.
  bool found = false;
  std::int32_t channel = -1;      // the channel holding the place
  std::int64_t startCall = 0;     // the timer call of a full play at which the start tick falls
  CMmlSequencer::Snapshot state;  // the sequencer just before that call
  // Selection: calls from the start tick to the tick at which the channel leaves the selection
  // (reads a note or rest outside it, or ends); 0 when there is no stretch to loop (no selection,
  // nothing read inside it, or a channel that never leaves it).
  std::int64_t loopCalls = 0;
};

// song: NUL-terminated, as Play splits it. from, to: byte offsets in song; to <= from means a
// place without a selection.
PlayRegionStart FindPlayRegion(const char* song, std::int32_t channelCount, std::int32_t from,
                               std::int32_t to);

// The channel (0..15) whose text holds the byte offset, as Play splits the song; the offset just
// after a channel's last byte (its ':' or the song's end) is that channel's. -1 past the
// sixteenth ':'.
std::int32_t ChannelOfOffset(const char* song, std::int32_t offset);

// The byte offset at which the line holding offset begins (just after the line feed before it).
std::int32_t LineStartOffset(const char* song, std::int32_t offset);
