// The keyboard strip's placement over a song's range of notes.
#include "app/core/KeyboardStrip.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct PlacementCase {
  bool sounded;
  std::int32_t lowest;
  std::int32_t highest;
  std::int32_t base;
};

TEST(KeyboardStripTest, TheStripStartsOnTheABelowTheSongsLowestNoteWhenTheRangeFits) {
  for (const PlacementCase& c : {
           PlacementCase{false, 0, 0, -3},      // nothing known: the A below O4 C
           PlacementCase{true, 0, 12, -3},      // O4 C to O5 C
           PlacementCase{true, -24, -20, -27},  // the default octave
           PlacementCase{true, -12, 0, -15},    // O3 C and O4 C
           PlacementCase{true, -3, 19, -3},     // exactly the strip
           PlacementCase{true, 9, 9, 9},        // a single A
           // Wider than two octaves: the middle of the range in the middle of the strip.
           PlacementCase{true, -36, 24, -15},
       }) {
    EXPECT_EQ(StripBaseNote(c.sounded, c.lowest, c.highest), c.base)
        << c.lowest << ".." << c.highest;
  }
}

TEST(KeyboardStripTest, WithinTheSongsRangeAHigherNoteIsNeverLeftOfALowerOne) {
  // Every range that fits on the strip (which starts on an A): up to 23 keys from the A below.
  for (std::int32_t lowest = -60; lowest <= 40; ++lowest) {
    const std::int32_t aboveA = ((lowest - 9) % 12 + 12) % 12;
    for (std::int32_t span = 0; span < kStripKeyCount - aboveA; ++span) {
      const std::int32_t base = StripBaseNote(true, lowest, lowest + span);
      for (std::int32_t n = lowest; n < lowest + span; ++n) {
        ASSERT_EQ(StripKeyOfNote(n + 1, base), StripKeyOfNote(n, base) + 1)
            << lowest << " + " << span << " at " << n;
      }
    }
  }
}

TEST(KeyboardStripTest, NotesOutsideFoldOntoTheNearestEdgeOctave) {
  // The strip from O3 A (-3) to O5 G (19).
  EXPECT_EQ(StripKeyOfNote(-3, -3), 0);
  EXPECT_EQ(StripKeyOfNote(19, -3), 22);
  EXPECT_EQ(StripKeyOfNote(-24, -3), 3);  // a C two octaves down: the lower octave's C
  EXPECT_EQ(StripKeyOfNote(-4, -3), 11);  // the G# just below: the lower octave's G#
  EXPECT_EQ(StripKeyOfNote(20, -3), 11);  // the upper G#, which the strip lacks
  EXPECT_EQ(StripKeyOfNote(21, -3), 12);  // the A above: the upper octave's A
  EXPECT_EQ(StripKeyOfNote(48, -3), 15);  // a C far above: the upper octave's C
  for (std::int32_t n : {INT32_MIN, INT32_MAX, -1000, 1000}) {
    for (std::int32_t base : {INT32_MIN, -3, INT32_MAX}) {
      const int key = StripKeyOfNote(n, base);
      EXPECT_GE(key, 0);
      EXPECT_LT(key, kStripKeyCount);
    }
  }
}

}  // namespace
