// The song's layout: splitting the text into channels, resetting them, and the read-only queries.
#include "sequencer/MmlSequencer.h"

#include <algorithm>
#include <cstring>

namespace {

// A channel's length is kept this far below the 32-bit limit so that reading one byte past it
// (its ':' or the NUL) never overflows the position.
constexpr std::size_t kMaxChannelLength = 0x7FFFFFF0;

}  // namespace

CMmlSequencer::CMmlSequencer() { ResetChannels(); }

void CMmlSequencer::StartSong(const char* text) {
  m_playing = false;
  const char* p = text != nullptr ? text : "";
  for (m_currentChannel = 0; m_currentChannel < kChannelCount; ++m_currentChannel) {
    MmlChannel& channel = m_channels[m_currentChannel];
    const std::size_t span = std::strcspn(p, ":");
    channel.text = p;
    channel.length = static_cast<int32_t>(std::min(span, kMaxChannelLength));
    p += span;
    // Past a ':' the next channel begins; at the NUL every later channel starts on it, empty.
    if (*p == ':') ++p;
  }
  ResetChannels();
  // A Stop not yet carried out by a tick is overtaken: the new song's first notes restart the
  // slots anyway.
  m_silenceAll = false;
  m_playing = true;
}

void CMmlSequencer::StopSong() {
  m_silenceAll = true;
  m_playing = false;
}

void CMmlSequencer::ResetChannels() {
  const MmlChannel defaults{};
  for (m_currentChannel = 0; m_currentChannel < kChannelCount; ++m_currentChannel) {
    MmlChannel& channel = m_channels[m_currentChannel];
    channel.position = defaults.position;
    channel.defaultLength = defaults.defaultLength;
    channel.countdown = defaults.countdown;
    channel.staccato = defaults.staccato;
    channel.volume = defaults.volume;
    channel.pan = defaults.pan;
    channel.key = defaults.key;
    channel.octave = defaults.octave;
    channel.silent = defaults.silent;
    channel.loopDepth = defaults.loopDepth;
    channel.noteStart = defaults.noteStart;
    channel.soundStart = defaults.soundStart;
  }
  m_tempo = 100;
  UpdateTempo();
  m_accumulator = 0.0f;
}

int32_t CMmlSequencer::DrivenChannelCount() const {
  return std::clamp<int32_t>(m_channelCount, 0, kChannelCount);
}

bool CMmlSequencer::ChannelEnded(int32_t channel) const {
  if (channel < 0 || channel >= kChannelCount) return true;
  const MmlChannel& c = m_channels[channel];
  const bool textUsedUp = c.text == nullptr || c.text[0] == '\0' || c.position >= c.length;
  return textUsedUp && c.silent != 0;
}

bool CMmlSequencer::AllDrivenChannelsEnded() const {
  for (int32_t channel = 0; channel < DrivenChannelCount(); ++channel) {
    if (!ChannelEnded(channel)) return false;
  }
  return true;
}

CMmlSequencer::Snapshot CMmlSequencer::TakeSnapshot() const {
  Snapshot snapshot;
  snapshot.channels = m_channels;
  snapshot.tempo = m_tempo;
  snapshot.step = m_step;
  snapshot.accumulator = m_accumulator;
  snapshot.absolute = m_absolute;
  snapshot.panOut = m_panOut;
  snapshot.volumeOut = m_volumeOut;
  snapshot.rateOut = m_rateOut;
  return snapshot;
}

void CMmlSequencer::RestoreSnapshot(const Snapshot& snapshot) {
  for (std::size_t c = 0; c < m_channels.size(); ++c) {
    MmlChannel& channel = m_channels[c];
    const char* text = channel.text;
    const int32_t length = channel.length;
    channel = snapshot.channels[c];
    channel.text = text;
    channel.length = length;
  }
  m_tempo = snapshot.tempo;
  m_step = snapshot.step;
  m_accumulator = snapshot.accumulator;
  m_absolute = snapshot.absolute;
  m_panOut = snapshot.panOut;
  m_volumeOut = snapshot.volumeOut;
  m_rateOut = snapshot.rateOut;
}
