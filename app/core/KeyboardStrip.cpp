#include "app/core/KeyboardStrip.h"

namespace {

std::int64_t FloorMod(std::int64_t value, std::int64_t modulus) {
  return ((value % modulus) + modulus) % modulus;
}

// The highest A at or below the note (A is 9 semitones above C, and note 0 is a C).
std::int64_t ABelow(std::int64_t note) { return note - FloorMod(note - 9, 12); }

}  // namespace

std::int32_t StripBaseNote(bool sounded, std::int32_t lowest, std::int32_t highest) {
  if (!sounded || highest < lowest) return kStripDefaultBase;
  std::int64_t base = ABelow(lowest);
  if (int64_t{highest} - base >= kStripKeyCount) {
    // Too wide for two octaves: the middle of the range in the middle of the strip.
    const std::int64_t middle = (int64_t{lowest} + highest) / 2;
    base = ABelow(middle - (kStripKeyCount - 1) / 2 + 6);
  }
  return static_cast<std::int32_t>(base);
}

int StripKeyOfNote(std::int32_t note, std::int32_t base) {
  const std::int64_t fromBase = int64_t{note} - base;
  if (fromBase < 0) return static_cast<int>(FloorMod(fromBase, 12));  // onto the lower octave
  if (fromBase >= kStripKeyCount) {
    // Onto the upper octave, its G# the lower one's (the strip ends at G).
    return static_cast<int>(kStripKeyCount - 12 + FloorMod(fromBase - (kStripKeyCount - 12), 12));
  }
  return static_cast<int>(fromBase);
}

namespace {

// The strip's geometry: white keys 18 pixels wide from its left edge, A to G twice; black keys
// 12 wide, 6 short of the next white key's left edge, down to y 28.
constexpr int kWhiteWidth = 18;
constexpr int kBlackWidth = 12;
constexpr int kBlackBottom = 28;
constexpr int kStripHeight = 49;

// Per semitone up from A: the white key it is, or the white key left of the black key it is.
constexpr int kWhiteIndex[12] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
constexpr bool kBlack[12] = {false, true,  false, false, true,  false,
                             true,  false, false, true,  false, true};

}  // namespace

StripRect StripMarkArea(int key) {
  const int octave = key / 12;
  const int semitone = key % 12;
  const int white = octave * 7 + kWhiteIndex[semitone];
  if (kBlack[semitone]) {
    const int left = (white + 1) * kWhiteWidth - kBlackWidth / 2;
    return {left + 2, kBlackBottom - 7, kBlackWidth - 4, 6};
  }
  // Below the black keys, over the key's letter, which shows through the translucent mark.
  return {white * kWhiteWidth + 3, kBlackBottom + 2, kWhiteWidth - 5,
          kStripHeight - kBlackBottom - 5};
}
