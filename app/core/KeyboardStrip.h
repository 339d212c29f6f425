#pragma once
// Where the keyboard strip's two octaves lie: over the range of notes the song sounds, so that
// within one Play a higher note is never lit left of a lower one and one pitch always lights one
// key. Only notes outside that range fold, by whole octaves, onto the nearest edge octave.
#include <cstdint>

// The strip's keys: A to G twice, 23 semitones from its first A.
inline constexpr std::int32_t kStripKeyCount = 23;
// The strip's first key when nothing is known of the song: the A below O4 C.
inline constexpr std::int32_t kStripDefaultBase = -3;

// The note number of the strip's first key (an A) for a song sounding lowest..highest (when
// sounded). A range that fits starts on the highest A at or below its lowest note; a wider one is
// centred.
std::int32_t StripBaseNote(bool sounded, std::int32_t lowest, std::int32_t highest);

// The key (0 .. kStripKeyCount - 1) of a note on a strip starting at base.
int StripKeyOfNote(std::int32_t note, std::int32_t base);

// Where a key's mark is drawn on the strip's 252 x 49 bitmap, in its pixels: on a black key near
// its lower end, on a white key below the black keys, over its letter.
struct StripRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const StripRect&) const = default;
};
StripRect StripMarkArea(int key);
