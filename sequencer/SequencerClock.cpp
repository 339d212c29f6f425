// The clock: the tempo's step, the accumulator that turns it into whole ticks, and one channel's
// work at a tick.
#include "sequencer/MmlSequencer.h"

#include <algorithm>
#include <limits>

void CMmlSequencer::UpdateTempo() {
  m_tempo = std::clamp<int32_t>(m_tempo, 10, 300);
  m_step = static_cast<float>(static_cast<double>(m_tempo * 12) / 3600.0);
}

bool CMmlSequencer::AdvanceClock() {
  // Single-precision arithmetic on purpose: its rounding decides which calls carry a tick.
  const float owed = m_step + m_accumulator;
  m_accumulator = owed;
  if (owed < 1.0f) return false;
  m_accumulator = owed - 1.0f;
  return true;
}

bool CMmlSequencer::RunStep(MmlChannel& channel) {
  for (int32_t commands = 0; commands < kStepCommandBudget; ++commands) {
    if (StepChannel(channel)) return true;
  }
  return false;
}

CMmlSequencer::ChannelAction CMmlSequencer::TickChannel(MmlChannel& channel) {
  if (channel.text == nullptr || channel.text[0] == '\0') {
    channel.stopRequest = 1;
  } else {
    // An ended channel keeps counting down; the floor keeps months of play from overflowing.
    if (channel.countdown > std::numeric_limits<int32_t>::min()) --channel.countdown;
    if (channel.countdown <= 0) {
      if (channel.position >= channel.length) {
        channel.stopRequest = 1;
      } else if (!RunStep(channel)) {
        // A runaway loop: the channel ends here, as if its text were used up.
        channel.position = channel.length;
        channel.loopDepth = 0;
        channel.stopRequest = 1;
      } else {
        channel.stopRequest = 0;
        if (channel.silent == 0) {
          SetNoteOutput(channel.pan, NoteNumber(channel), channel.volume);
          return ChannelAction::Start;
        }
      }
    } else if (channel.staccato > 0 && channel.countdown < channel.gate) {
      channel.stopRequest = 1;
    }
  }
  if (channel.stopRequest == 0) return ChannelAction::None;
  channel.stopRequest = 0;
  if (channel.silent != 0) return ChannelAction::None;
  channel.silent = 1;
  return ChannelAction::Stop;
}

bool CMmlSequencer::SilenceChannel(MmlChannel& channel) {
  if (channel.silent != 0) return false;
  channel.silent = 1;
  return true;
}
