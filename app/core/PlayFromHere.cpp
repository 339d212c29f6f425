// Playing from a place in the song, a selection in a loop, and mute and solo: all of it changes
// only which state the clock starts from and which starts reach the sound manager, so Play from
// the beginning, the trace and the files stay as they are.
#include <algorithm>
#include <mutex>

#include "app/core/DialogCore.h"
#include "app/core/RefreshTiming.h"

namespace {

constexpr std::uint32_t kAllChannels = 0xFFFFu;

// Passes the sequencer's calls on, but starts only the audible channels' slots.
struct MutedSound {
  CSoundManager& sound;
  std::uint32_t audible;
  void RequestPlay(std::int32_t slot, std::int32_t volume, std::int32_t pan, std::int32_t rate) {
    if (((audible >> slot) & 1u) != 0) sound.RequestPlay(slot, volume, pan, rate);
  }
  void StopSlot(std::int32_t slot) { sound.StopSlot(slot); }
};

}  // namespace

void DialogCore::RunTimerCall() {
  m_lastCallTime = std::chrono::steady_clock::now();
  if (m_sequencer.m_playing.load(std::memory_order_relaxed)) {
    ++m_positionCall;
    // The tick at which the channel would leave the selection is replaced by the stretch's first.
    if (m_regionLoop.active && ++m_regionLoop.callsInPass > m_regionLoop.passCalls) {
      m_sequencer.RestoreSnapshot(m_regionLoop.start);
      m_regionLoop.callsInPass = 1;
      m_positionCall = m_regionLoop.startCall;
    }
  }
  if (m_stopPending != 0) {
    for (std::int32_t slot = 0; slot < CMmlSequencer::kChannelCount; ++slot) {
      if (((m_stopPending >> slot) & 1u) != 0) m_sound.StopSlot(slot);
    }
    m_stopPending = 0;
  }
  if ((m_audible & kAllChannels) == kAllChannels) {
    m_sequencer.Tick(m_sound);
  } else {
    MutedSound muted{m_sound, m_audible};
    m_sequencer.Tick(muted);
  }
  m_sound.FlushRequests();
}

PlayRegionStart DialogCore::StartRegion(ControlTexts& texts, PlayRegionStart region) {
  const std::lock_guard guard(StateLock());
  SwapInTexts(texts);
  m_sequencer.StartSong(m_song.data());
  m_regionLoop.active = false;
  m_positionCall = 0;
  if (!region.found) return region;
  // The same bytes as searched: the state's positions hold for m_song's channels.
  m_sequencer.RestoreSnapshot(region.state);
  m_positionCall = region.startCall - 1;
  if (region.loopCalls > 0) {
    m_regionLoop.active = true;
    m_regionLoop.startCall = region.startCall;
    m_regionLoop.start = region.state;
    m_regionLoop.passCalls = region.loopCalls;
    m_regionLoop.callsInPass = 0;
  }
  return region;
}

PlayRegionStart DialogCore::PlaySelection(ControlTexts texts, std::int32_t from, std::int32_t to) {
  // The search runs on a private sequencer before the lock is taken, so the clock is not held up:
  // m_song and the channel count are written on this thread only.
  const ByteString& song = texts.song ? *texts.song : m_song;
  PlayRegionStart region = FindPlayRegion(song.constData(), m_sequencer.m_channelCount, from, to);
  region = StartRegion(texts, std::move(region));
  MeasureTimeline(m_song);  // after the start, as Play does
  return region;
}

PlayRegionStart DialogCore::PlayFromCursor(ControlTexts texts, std::int32_t offset) {
  return PlaySelection(std::move(texts), offset, offset);
}

PlayRegionStart DialogCore::PlayFromLine(ControlTexts texts, std::int32_t offset) {
  const ByteString& song = texts.song ? *texts.song : m_song;
  const std::int32_t line = LineStartOffset(song.constData(), offset);
  return PlaySelection(std::move(texts), line, line);
}

void DialogCore::SetMuteBits(std::uint32_t muted, std::uint32_t soloed) {
  const std::lock_guard guard(StateLock());
  m_muted = muted & kAllChannels;
  m_soloed = soloed & kAllChannels;
  const std::uint32_t audible = (m_soloed != 0 ? m_soloed : kAllChannels) & ~m_muted;
  // A voice ringing on a channel just silenced stops at once, not at its channel's next note.
  m_stopPending |= m_audible & ~audible & kAllChannels;
  m_audible = audible;
}

void DialogCore::ToggleMute(std::int32_t channel) {
  if (channel < 0 || channel >= CMmlSequencer::kChannelCount) return;
  SetMuteBits(m_muted ^ (1u << channel), m_soloed);
}

void DialogCore::ToggleSolo(std::int32_t channel) {
  if (channel < 0 || channel >= CMmlSequencer::kChannelCount) return;
  SetMuteBits(m_muted, m_soloed ^ (1u << channel));
}

bool DialogCore::Muted(std::int32_t channel) const {
  return channel >= 0 && channel < 32 && ((m_muted >> channel) & 1u) != 0;
}

bool DialogCore::Soloed(std::int32_t channel) const {
  return channel >= 0 && channel < 32 && ((m_soloed >> channel) & 1u) != 0;
}

std::uint32_t DialogCore::AudibleChannels() const { return m_audible & kAllChannels; }

void DialogCore::MeasureTimeline(const ByteString& song) {
  m_timeline =
      MeasureSongTimeline(song.constData(), m_sequencer.m_channelCount, kPlayRegionCallLimit);
}

std::int64_t DialogCore::CallsUntilLoopWrap() const {
  // The call that takes the pass past its length starts the next one.
  if (!m_regionLoop.active) return kNoChangeDue;
  return std::max<std::int64_t>(m_regionLoop.passCalls - m_regionLoop.callsInPass + 1, 1);
}

DialogCore::PlaybackPosition DialogCore::ReadPlaybackPosition() {
  PlaybackPosition position;
  const std::lock_guard guard(StateLock());
  position.playing = m_sequencer.m_playing.load(std::memory_order_relaxed);
  position.positionCall = m_positionCall;
  position.tempo = m_sequencer.m_tempo;
  position.lastCall = m_lastCallTime;
  position.callsUntilWrap = CallsUntilLoopWrap();
  const char* song = m_song.constData();
  for (std::size_t c = 0; c < position.noteOffsets.size(); ++c) {
    const MmlChannel& channel = m_sequencer.m_channels[c];
    position.noteOffsets[c] =
        channel.noteStart < 0 ? -1
                              : static_cast<std::int32_t>(channel.text - song) + channel.noteStart;
  }
  return position;
}
