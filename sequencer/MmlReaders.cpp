// The argument readers of the MML commands.
#include "sequencer/MmlSequencer.h"
#include "sequencer/Saturate.h"
#include "sequencer/TextCursor.h"

using namespace orvel::sequencer;

namespace {

// Ticks of each note value of the length table; 0 for values it does not hold.
constexpr int32_t LengthTableTicks(int32_t noteValue) {
  switch (noteValue) {
    case 1: return 48;
    case 2: return 24;
    case 4: return 12;
    case 8: return 6;
    case 16: return 3;
    default: return 0;
  }
}

constexpr int32_t BaseSemitone(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return 0;
  }
}

}  // namespace

int32_t CMmlSequencer::ReadNumber(MmlChannel& channel) {
  SkipBlanks(channel);
  int32_t sign = 1;
  m_absolute = 1;
  if (Accept(channel, '-')) {
    sign = -1;
    m_absolute = 0;
  } else if (Accept(channel, '+')) {
    m_absolute = 0;
  }
  // The magnitude saturates at the 32-bit maximum, so its negation is always representable.
  return sign * ReadDigits(channel);
}

int32_t CMmlSequencer::ReadValue(MmlChannel& channel, int32_t current, int32_t min, int32_t max) {
  SkipBlanks(channel);
  Accept(channel, '=');
  const int32_t number = ReadNumber(channel);
  if (m_absolute != 0) return number;
  return ClampToRange(int64_t{current} + number, min, max);
}

int32_t CMmlSequencer::ReadLength(MmlChannel& channel, int32_t current) {
  SkipBlanks(channel);
  const bool equals = Accept(channel, '=');
  const int32_t number = ReadNumber(channel);
  bool dotted = false;
  while (Accept(channel, '.')) dotted = true;

  if (m_absolute == 0) return ClampToRange(int64_t{current} + number, 0, 255);

  int32_t length = number;
  if (!equals) {
    const int32_t ticks = LengthTableTicks(number);
    length = ticks != 0 ? ticks : channel.defaultLength;
  }
  // Any number of dots adds half the length once.
  if (dotted) return SaturateToInt32(int64_t{length} + length / 2);
  return length;
}

int32_t CMmlSequencer::ReadCount(MmlChannel& channel) {
  SkipBlanks(channel);
  return ReadDigits(channel);
}

int32_t CMmlSequencer::ReadNoteName(MmlChannel& channel, char letter) {
  int32_t semitone = BaseSemitone(letter);
  SkipBlanks(channel);
  if (Accept(channel, '+') || Accept(channel, '#')) {
    ++semitone;
  } else if (Accept(channel, '-')) {
    --semitone;
  }
  return semitone;
}
