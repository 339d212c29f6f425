#pragma once
// When a window has to look at the song that plays again, so that its thread sleeps between the
// moments what it shows can change. The playing notes change only at a tick where a channel
// reads on (its countdown runs out, or its text is used up) or a staccato cuts its note, or at
// the call where a selection played in a loop starts its next pass; the tempo changes only where
// a channel reads on; the status line's time only when another whole second has been played.
// All of it follows from the clock's state (countdowns, tempo step, accumulator), read under the
// state lock with the notes themselves.
#include <chrono>
#include <cstdint>

#include "sequencer/MmlSequencer.h"
#include "sequencer/SongTimeline.h"

// No change is due: nothing moves on until the song is played again.
inline constexpr std::int64_t kNoChangeDue = -1;
// A look far ahead is cut here (about a second): a window then looks again all the same, which
// costs nothing worth counting and bounds the work of one look.
inline constexpr std::int64_t kLongestLookAheadCalls = 64;
// A wake-up comes this long after the call it waits for is due, so that call has surely run.
inline constexpr std::chrono::milliseconds kWakeMargin{2};
// And never sooner than this from now (a late timer call makes the due moment past already).
inline constexpr std::chrono::milliseconds kShortestWake{1};

// Ticks from now until the first tick at which channel's shown note can change; kNoChangeDue for
// a channel that has ended and fallen silent.
std::int64_t TicksUntilChannelChange(const MmlChannel& channel);

// Timer calls from now (1: the very next call) until the one that carries the `ticks`-th tick
// from now at the sequencer's present step and accumulator, or `limit` when that lies beyond it.
std::int64_t CallsUntilTick(const CMmlSequencer& sequencer, std::int64_t ticks, std::int64_t limit);

// Timer calls from now until the first call whose tick can change a playing note or the tempo:
// the soonest of the driven channels' changes and of `callsUntilWrap` (the call at which a looped
// selection starts over; kNoChangeDue when none loops), at most kLongestLookAheadCalls;
// kNoChangeDue when the song is not playing.
std::int64_t CallsUntilNotesCanChange(const CMmlSequencer& sequencer, std::int64_t callsUntilWrap);

// Timer calls from now until the status line's time shows another second, the song having been
// played `positionCall` calls: kNoChangeDue once a song that ends has reached its end (unless a
// looped selection starts over at `callsUntilWrap`).
std::int64_t CallsUntilPlayTimeChanges(std::int64_t positionCall, const SongTimeline& timeline,
                                       std::int64_t callsUntilWrap);

// How long from `now` a window waits for the call `calls` after the last one made (made at
// `lastCall`, the timer's period apart): until that call is due, and the margin; at least the
// shortest wake.
std::chrono::milliseconds WaitForCall(std::int64_t calls,
                                      std::chrono::steady_clock::time_point lastCall,
                                      std::chrono::steady_clock::time_point now);
