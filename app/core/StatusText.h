#pragma once
// The status line's text, in code page 932: while playing, the time played and the song's length
// ("1:02 / 3:45"; "∞" with one pass's length when a channel loops forever), the tempo now and
// the cursor's line:column; while idle, the cursor's place alone.
#include <cstdint>
#include <string>

#include "sequencer/SongTimeline.h"

struct StatusFields {
  bool playing = false;
  std::int64_t positionCall = 0;  // timer calls of the song played up to now, from its beginning
  const SongTimeline* timeline = nullptr;  // of the song that plays
  std::int32_t tempo = 100;
  std::int32_t line = 1;    // from 1
  std::int32_t column = 1;  // from 1, in characters
};

// "m:ss" of a number of 16 ms timer calls.
std::string FormatPlayTime(std::int64_t calls);
std::string FormatStatusText(const StatusFields& fields);
