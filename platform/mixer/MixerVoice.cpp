#include "platform/mixer/MixerVoice.h"

#include <mutex>

#include "platform/mixer/Gain.h"
#include "platform/mixer/SoftwareMixer.h"

std::unique_ptr<MixerVoice> MixerVoice::Create(std::shared_ptr<SoftwareMixer> mixer,
                                               SampleFormat format, std::uint64_t frames,
                                               std::uint32_t frequency) {
  SoftwareMixer& target = *mixer;
  std::unique_ptr<MixerVoice> voice(new MixerVoice(std::move(mixer), format, frames, frequency));
  if (!target.Attach(voice.get())) return nullptr;
  return voice;
}

MixerVoice::MixerVoice(std::shared_ptr<SoftwareMixer> mixer, SampleFormat format,
                       std::uint64_t frames, std::uint32_t frequency)
    : m_mixer(std::move(mixer)), m_format(format), m_frames(frames) {
  m_state.frequency = frequency;
}

MixerVoice::~MixerVoice() {
  m_mixer->Detach(this);
  if (m_playingHint.load()) m_mixer->m_playingVoices.fetch_sub(1);
}

void MixerVoice::SetPlaying(PlayState& state, bool playing) {
  state.playing = playing;
  // Under the state lock, so the mixer's count moves once per change.
  if (m_playingHint.exchange(playing, std::memory_order_acq_rel) != playing) {
    m_mixer->m_playingVoices.fetch_add(playing ? 1 : -1);
  }
}

void MixerVoice::SetSamples(std::span<const std::uint8_t> bytes) {
  std::shared_ptr<VoiceLevels> fresh = m_mixer->Levels().Get(bytes, m_format);
  // Copies are made as a voice is played (SetFrequency, Play); one playing now needs its own.
  if (const Status status = GetStatus(); status.playing)
    fresh->Prepare(Frequency(), m_mixer->OutputRate(), m_mixer->CopiesAsRead());
  {
    std::lock_guard guard(m_stateLock);
    m_levels.swap(fresh);
  }
  // A pass may still read the old levels; let go of them only once it has finished.
  m_mixer->WaitOutMixingPass();
  fresh.reset();
}

void MixerVoice::Play(bool looping) {
  Prepare(std::nullopt);
  bool started = false;
  {
    std::lock_guard guard(m_stateLock);
    started = !m_state.playing;
    if (started) ++m_state.epoch;
    m_state.looping = looping;
    SetPlaying(m_state, true);
  }
  if (started) m_mixer->VoiceStarted();
}

void MixerVoice::Stop() {
  std::lock_guard guard(m_stateLock);
  if (m_state.playing) ++m_state.epoch;
  SetPlaying(m_state, false);
}

void MixerVoice::SetPosition(std::uint64_t frame) {
  std::lock_guard guard(m_stateLock);
  m_state.cursor = PlayCursor{frame, 0};
  ++m_state.epoch;
}

void MixerVoice::Prepare(std::optional<std::uint32_t> frequency) {
  std::shared_ptr<VoiceLevels> levels;
  {
    std::lock_guard guard(m_stateLock);
    levels = m_levels;
    if (!frequency) frequency = m_state.frequency;
  }
  if (levels) levels->Prepare(*frequency, m_mixer->OutputRate(), m_mixer->CopiesAsRead());
}

void MixerVoice::SetFrequency(std::uint32_t frequency) {
  // Made before the mixer can see the frequency, so that a playing voice never goes silent.
  Prepare(frequency);
  std::lock_guard guard(m_stateLock);
  m_state.frequency = frequency;
}

// The gains are made here, on the control thread, so that the audio thread only multiplies.
void MixerVoice::SetVolume(std::int32_t volume) {
  const float gain = VolumeGain(volume);
  std::lock_guard guard(m_stateLock);
  m_state.volume = volume;
  m_state.volumeGain = gain;
}

void MixerVoice::SetPan(std::int32_t pan) {
  const StereoGain gains = PanGains(pan);
  std::lock_guard guard(m_stateLock);
  m_state.pan = pan;
  m_state.panGains = gains;
}

MixerVoice::Status MixerVoice::GetStatus() const {
  std::lock_guard guard(m_stateLock);
  return Status{m_state.playing, m_state.looping, m_state.cursor.frame};
}

std::uint32_t MixerVoice::Frequency() const {
  std::lock_guard guard(m_stateLock);
  return m_state.frequency;
}

std::int32_t MixerVoice::Volume() const {
  std::lock_guard guard(m_stateLock);
  return m_state.volume;
}

std::int32_t MixerVoice::Pan() const {
  std::lock_guard guard(m_stateLock);
  return m_state.pan;
}

void MixerVoice::MixInto(MixBuses& buses, std::uint32_t outputRate) {
  if (!m_playingHint.load(std::memory_order_relaxed)) return;
  PlayState state;
  VoiceLevels* levels = nullptr;
  {
    std::lock_guard guard(m_stateLock);
    if (!m_state.playing) return;
    state = m_state;
    levels = m_levels.get();
  }
  // Outside the lock: a control call can change the state meanwhile; it then wins below.
  const StereoGain pan = state.panGains;
  const float volume = state.volumeGain;
  const VoiceParameters params{state.frequency, outputRate, state.looping,
                               StereoGain{pan.left * volume, pan.right * volume}};
  PlayCursor cursor = state.cursor;
  if (levels && m_mixer->CopiesAsRead()) MakeReads(*levels, cursor, params, buses.frames);
  const bool stillPlaying = levels ? RenderVoice(*levels, cursor, params, buses)
                                   : AdvanceSilently(cursor, m_frames, params, buses.frames);

  std::lock_guard guard(m_stateLock);
  if (m_state.epoch != state.epoch) return;
  if (stillPlaying) {
    m_state.cursor = cursor;
  } else {
    // A voice that played to its end stops there and starts again from its first frame.
    m_state.cursor = PlayCursor{};
    ++m_state.epoch;
    SetPlaying(m_state, false);
  }
}
