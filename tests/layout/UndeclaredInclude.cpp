// Compiled against the sequencer alone: it names a header of the sound device, which the
// sequencer does not link, so it must not compile.
#include "platform/dsound/DirectSound.h"
#include "sequencer/MmlSequencer.h"
