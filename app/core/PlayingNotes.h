#pragma once
// The notes a song is playing now, for both windows to show: each driven channel's current note
// command (its bytes in the song), the keyboard strip's key it lights and whether it is muted.
// Reading holds the state lock only to copy a few numbers per channel.
#include <chrono>
#include <cstdint>
#include <vector>

class DialogCore;

struct PlayingNote {
  int channel = 0;
  // The note command's bytes in the core's song, blanks after it left out; spanned is false when
  // they lie outside the song (the song bytes were replaced since Play).
  std::int32_t from = 0;
  std::int32_t to = 0;
  bool spanned = false;
  int key = 0;  // 0 .. kStripKeyCount - 1 on a strip starting at the base given
  bool muted = false;
  bool operator==(const PlayingNote&) const = default;
};

struct PlayingNotesNow {
  // False once the song has stopped or every channel has ended: nothing more to show.
  bool playing = false;
  std::vector<PlayingNote> notes;
  // Read with the notes: timer calls after the last one (made at lastCall) until they can next
  // change (kNoChangeDue: not playing), and the tempo now, which changes only at such a call.
  std::int64_t callsUntilChange = -1;
  std::chrono::steady_clock::time_point lastCall;
  std::int32_t tempo = 100;
};

PlayingNotesNow ReadPlayingNotes(DialogCore& core, std::int32_t stripBase);
