#pragma once
// The interpreter's code, written once for two users: playback, whose observer does nothing and
// compiles away, and the song checker, whose observer is told what each command read. Every
// observer call passes only positions and values the interpreter already holds, so with
// NoObserver the generated code is the plain interpreter's.
#include <cstdint>

#include "sequencer/MmlSequencer.h"
#include "sequencer/Saturate.h"
#include "sequencer/TextCursor.h"

namespace orvel::sequencer {

// Ticks of each note value of the length table; 0 for values it does not hold.
constexpr int32_t LengthTableTicks(int32_t noteValue) {
  switch (noteValue) {
    case 1:
      return 48;
    case 2:
      return 24;
    case 4:
      return 12;
    case 8:
      return 6;
    case 16:
      return 3;
    default:
      return 0;
  }
}

constexpr int32_t BaseSemitone(char letter) {
  switch (letter) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    case 'B':
      return 11;
    default:
      return 0;
  }
}

// What ReadValue saw, for the observer.
struct ValueRead {
  int32_t current;
  int32_t number;
  int32_t min;
  int32_t max;
  int32_t result;
  bool absolute;
  bool digits;  // a digit was written
};

// What ReadLength saw, for the observer.
struct LengthRead {
  int32_t number;
  int32_t result;
  bool equals;
  bool absolute;
  bool digits;
  bool dotted;
};

// Positions are indices into the channel's text. Each hook is called after the interpreter has
// acted, with the channel in its new state.
struct NoObserver {
  // The command byte at start has been read (upper-cased); called before its arguments are.
  void Command(const MmlChannel&, int32_t /*start*/, unsigned char /*command*/) {}
  // A byte no command takes, at start.
  void Ignored(const MmlChannel&, int32_t /*start*/) {}
  // A lead byte at start, and its trail byte (if inside the text) skipped with it.
  void DoubleByte(const MmlChannel&, int32_t /*start*/) {}
  void Value(const MmlChannel&, const ValueRead&) {}
  void Length(const MmlChannel&, const LengthRead&) {}
  // A note or rest has been read whole; its command ends at the position.
  void Sounded(const MmlChannel&, bool /*rest*/) {}
  // '[' at full depth, dropped.
  void LoopTooDeep(const MmlChannel&, int32_t /*start*/) {}
  // ']' read with its count; open tells whether a loop was open, jumped whether it went back.
  void LoopEnd(const MmlChannel&, int32_t /*start*/, int32_t /*count*/, bool /*open*/,
               bool /*jumped*/) {}
};

template <class Observer>
class MmlInterpreter {
 public:
  MmlInterpreter(CMmlSequencer& sequencer, Observer& observer)
      : m_sequencer(sequencer), m_observer(observer) {}

  bool Step(MmlChannel& channel);
  // Runs Step until the step is complete; false when the command budget ran out first.
  bool RunStep(MmlChannel& channel) {
    for (int32_t commands = 0; commands < CMmlSequencer::kStepCommandBudget; ++commands) {
      if (Step(channel)) return true;
    }
    return false;
  }

  int32_t ReadNumber(MmlChannel& channel) {
    SkipBlanks(channel);
    int32_t sign = 1;
    m_sequencer.m_absolute = 1;
    if (Accept(channel, '-')) {
      sign = -1;
      m_sequencer.m_absolute = 0;
    } else if (Accept(channel, '+')) {
      m_sequencer.m_absolute = 0;
    }
    const int32_t digitsStart = channel.position;
    // The magnitude saturates at the 32-bit maximum, so its negation is always representable.
    const int32_t number = sign * ReadDigits(channel);
    m_digits = channel.position != digitsStart;
    return number;
  }

  int32_t ReadValue(MmlChannel& channel, int32_t current, int32_t min, int32_t max) {
    SkipBlanks(channel);
    Accept(channel, '=');
    const int32_t number = ReadNumber(channel);
    const bool absolute = m_sequencer.m_absolute != 0;
    const int32_t result = absolute ? number : ClampToRange(int64_t{current} + number, min, max);
    m_observer.Value(channel, ValueRead{current, number, min, max, result, absolute, m_digits});
    return result;
  }

  int32_t ReadLength(MmlChannel& channel, int32_t current) {
    SkipBlanks(channel);
    const bool equals = Accept(channel, '=');
    const int32_t number = ReadNumber(channel);
    bool dotted = false;
    while (Accept(channel, '.')) dotted = true;

    int32_t result = 0;
    if (m_sequencer.m_absolute == 0) {
      result = ClampToRange(int64_t{current} + number, 0, 255);
    } else {
      int32_t length = number;
      if (!equals) {
        const int32_t ticks = LengthTableTicks(number);
        length = ticks != 0 ? ticks : channel.defaultLength;
      }
      // Any number of dots adds half the length once.
      result = dotted ? SaturateToInt32(int64_t{length} + length / 2) : length;
    }
    m_observer.Length(
        channel, LengthRead{number, result, equals, m_sequencer.m_absolute != 0, m_digits, dotted});
    return result;
  }

  int32_t ReadCount(MmlChannel& channel) {
    SkipBlanks(channel);
    return ReadDigits(channel);
  }

  int32_t ReadNoteName(MmlChannel& channel, char letter) {
    int32_t semitone = BaseSemitone(letter);
    SkipBlanks(channel);
    if (Accept(channel, '+') || Accept(channel, '#')) {
      ++semitone;
    } else if (Accept(channel, '-')) {
      --semitone;
    }
    return semitone;
  }

 private:
  // The length that follows a note or rest: only a digit right after it starts one, so the '='
  // and signed forms of the length are reachable through L alone.
  int32_t NoteLength(MmlChannel& channel) {
    if (!IsDigit(Peek(channel))) return channel.defaultLength;
    return ReadLength(channel, channel.defaultLength);
  }

  CMmlSequencer& m_sequencer;
  Observer& m_observer;
  bool m_digits = false;  // the last ReadNumber met a digit
};

template <class Observer>
bool MmlInterpreter<Observer>::Step(MmlChannel& channel) {
  SkipBlanks(channel);
  const int32_t start = channel.position;
  unsigned char byte = Peek(channel);
  ++channel.position;
  if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');

  if (IsLeadByte(byte)) {
    // The trail byte is skipped whatever it is, but only inside the channel's text: a lead byte
    // that ends the text leaves its ':' or NUL to end the channel.
    if (channel.position < channel.length) ++channel.position;
    m_observer.DoubleByte(channel, start);
    return false;
  }
  m_observer.Command(channel, start, byte);

  switch (byte) {
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'A':
    case 'B':
      channel.silent = 0;
      channel.semitone = ReadNoteName(channel, static_cast<char>(byte));
      channel.countdown = NoteLength(channel);
      channel.noteStart = start;
      channel.noteEnd = channel.position;
      channel.soundStart = start;
      m_observer.Sounded(channel, false);
      return true;
    case 'R':
      channel.silent = 1;
      channel.countdown = NoteLength(channel);
      channel.soundStart = start;
      m_observer.Sounded(channel, true);
      return true;
    case 'O':
      channel.octave = ReadValue(channel, channel.octave, 0, 8);
      break;
    case '<':
      if (channel.octave < 8) ++channel.octave;
      break;
    case '>':
      if (channel.octave > 0) --channel.octave;
      break;
    case 'K':
      channel.key = ReadValue(channel, channel.key, -48, 28);
      break;
    case 'L':
      channel.defaultLength = ReadLength(channel, channel.defaultLength);
      break;
    case 'Q':
      // The gate is fixed from the default length in force when Q is read.
      channel.staccato = ReadCount(channel);
      channel.gate = channel.defaultLength;
      if (channel.staccato > 0) {
        const int64_t cut = int64_t{channel.defaultLength} * channel.staccato / 10;
        channel.gate = SaturateToInt32(channel.defaultLength - cut);
      }
      break;
    case 'V':
      channel.volume = ReadValue(channel, channel.volume, 0, 100);
      break;
    case 'P':
      channel.pan = ReadValue(channel, channel.pan, -63, 63);
      break;
    case 'T':
      m_sequencer.m_tempo = ReadValue(channel, m_sequencer.m_tempo, 10, 300);
      m_sequencer.UpdateTempo();
      break;
    case '[':
      if (channel.loopDepth >= MmlChannel::kLoopDepth) {
        m_observer.LoopTooDeep(channel, start);
        return true;
      }
      channel.loopStarts[channel.loopDepth] = channel.position;
      channel.loopCounters[channel.loopDepth] = 0;
      ++channel.loopDepth;
      break;
    case ']': {
      const int32_t count = ReadCount(channel);
      if (channel.loopDepth <= 0) {
        m_observer.LoopEnd(channel, start, count, false, false);
        break;
      }
      const int32_t open = channel.loopDepth - 1;
      // An endless loop counts its passes without ever overflowing.
      if (channel.loopCounters[open] < INT32_MAX) ++channel.loopCounters[open];
      if (count != 0 && channel.loopCounters[open] >= count) {
        --channel.loopDepth;
        m_observer.LoopEnd(channel, start, count, true, false);
      } else {
        channel.position = channel.loopStarts[open];
        m_observer.LoopEnd(channel, start, count, true, true);
      }
      break;
    }
    case ':':
    case '\0':
      return true;
    default:
      m_observer.Ignored(channel, start);
      break;  // not a command: the byte stays consumed
  }
  return channel.position >= channel.length;
}

}  // namespace orvel::sequencer
