// StepChannel: reads one MML command of a channel and applies it.
#include "sequencer/MmlSequencer.h"
#include "sequencer/Saturate.h"
#include "sequencer/TextCursor.h"

using namespace orvel::sequencer;

namespace {

// The length that follows a note or rest: only a digit right after it starts one, so the '=' and
// signed forms of the length are reachable through L alone.
int32_t NoteLength(CMmlSequencer& sequencer, MmlChannel& channel) {
  if (!IsDigit(Peek(channel))) return channel.defaultLength;
  return sequencer.ReadLength(channel, channel.defaultLength);
}

}  // namespace

bool CMmlSequencer::StepChannel(MmlChannel& channel) {
  SkipBlanks(channel);
  unsigned char byte = Peek(channel);
  ++channel.position;
  if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');

  if (IsLeadByte(byte)) {
    // The trail byte is skipped whatever it is, but only inside the channel's text: a lead byte
    // that ends the text leaves its ':' or NUL to end the channel.
    if (channel.position < channel.length) ++channel.position;
    return false;
  }

  switch (byte) {
    case 'C': case 'D': case 'E': case 'F': case 'G': case 'A': case 'B':
      channel.silent = 0;
      channel.semitone = ReadNoteName(channel, static_cast<char>(byte));
      channel.countdown = NoteLength(*this, channel);
      return true;
    case 'R':
      channel.silent = 1;
      channel.countdown = NoteLength(*this, channel);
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
      m_tempo = ReadValue(channel, m_tempo, 10, 300);
      UpdateTempo();
      break;
    case '[':
      if (channel.loopDepth >= MmlChannel::kLoopDepth) return true;
      channel.loopStarts[channel.loopDepth] = channel.position;
      channel.loopCounters[channel.loopDepth] = 0;
      ++channel.loopDepth;
      break;
    case ']': {
      const int32_t count = ReadCount(channel);
      if (channel.loopDepth <= 0) break;
      const int32_t open = channel.loopDepth - 1;
      // An endless loop counts its passes without ever overflowing.
      if (channel.loopCounters[open] < INT32_MAX) ++channel.loopCounters[open];
      if (count != 0 && channel.loopCounters[open] >= count) {
        --channel.loopDepth;
      } else {
        channel.position = channel.loopStarts[open];
      }
      break;
    }
    case ':':
    case '\0':
      return true;
    default:
      break;  // not a command: the byte stays consumed
  }
  return channel.position >= channel.length;
}
