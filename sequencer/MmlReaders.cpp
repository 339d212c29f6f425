// The argument readers of the MML commands, as MmlInterpreter has them.
#include "sequencer/MmlInterpreter.h"

using namespace orvel::sequencer;

namespace {

MmlInterpreter<NoObserver> Plain(CMmlSequencer& sequencer) {
  // Static because the returned interpreter keeps only a reference to its observer.
  static NoObserver none;
  return MmlInterpreter<NoObserver>(sequencer, none);
}

}  // namespace

int32_t CMmlSequencer::ReadNumber(MmlChannel& channel) { return Plain(*this).ReadNumber(channel); }

// Only a signed number is clamped to min..max: from 90 within 0..100, "+20" gives 100 but "120"
// stays 120.
int32_t CMmlSequencer::ReadValue(MmlChannel& channel, int32_t current, int32_t min, int32_t max) {
  return Plain(*this).ReadValue(channel, current, min, max);
}

// "8." gives 6 + 3 = 9 ticks; "=8" bypasses the table and gives 8.
int32_t CMmlSequencer::ReadLength(MmlChannel& channel, int32_t current) {
  return Plain(*this).ReadLength(channel, current);
}

int32_t CMmlSequencer::ReadCount(MmlChannel& channel) { return Plain(*this).ReadCount(channel); }

// The result is not wrapped into the octave: "C-" gives -1 and "B+" gives 12.
int32_t CMmlSequencer::ReadNoteName(MmlChannel& channel, char letter) {
  return Plain(*this).ReadNoteName(channel, letter);
}
