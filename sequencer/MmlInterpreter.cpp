// StepChannel: reads one MML command of a channel and applies it. The code is MmlInterpreter's;
// playback runs it with an observer that does nothing.
#include "sequencer/MmlInterpreter.h"

using namespace orvel::sequencer;

bool CMmlSequencer::StepChannel(MmlChannel& channel) {
  NoObserver none;
  return MmlInterpreter<NoObserver>(*this, none).Step(channel);
}
