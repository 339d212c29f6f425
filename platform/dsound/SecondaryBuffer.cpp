#include "platform/dsound/SecondaryBuffer.h"

#include <algorithm>

#include "platform/dsound/Gain.h"
#include "platform/dsound/SoftwareMixer.h"

SecondaryBuffer* SecondaryBuffer::Create(std::shared_ptr<SoftwareMixer> mixer, const DSBUFFERDESC& desc) {
  SoftwareMixer& target = *mixer;
  auto* buffer = new SecondaryBuffer(std::move(mixer), desc);
  if (!target.Attach(buffer)) {
    delete buffer;
    return nullptr;
  }
  return buffer;
}

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<SoftwareMixer> mixer, const DSBUFFERDESC& desc)
    : m_mixer(std::move(mixer)),
      m_flags(desc.dwFlags),
      m_format(*desc.lpwfxFormat),
      m_frames(desc.dwBufferBytes / desc.lpwfxFormat->nBlockAlign),
      // Silence until written: 0x80 is the zero of unsigned 8-bit samples.
      m_bytes(desc.dwBufferBytes, desc.lpwfxFormat->wBitsPerSample == 8 ? BYTE{0x80} : BYTE{0}) {
  m_state.frequency = m_format.nSamplesPerSec;
}

DWORD SecondaryBuffer::AddRef() { return m_references.fetch_add(1) + 1; }

DWORD SecondaryBuffer::Release() {
  const DWORD left = m_references.fetch_sub(1) - 1;
  if (left == 0) {
    // Out of the mix first: after Detach no pass reads this buffer any more.
    m_mixer->Detach(this);
    delete this;
  }
  return left;
}

void SecondaryBuffer::SetPlaying(PlayState& state, bool playing) {
  state.playing = playing;
  m_playingHint.store(playing, std::memory_order_release);
}

HRESULT SecondaryBuffer::GetStatus(DWORD* status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  *status = 0;
  if (m_state.playing) *status |= DSBSTATUS_PLAYING | (m_state.looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT SecondaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (playCursor == nullptr && writeCursor == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  const auto bytes = static_cast<DWORD>(m_state.cursor.frame * m_format.nBlockAlign);
  if (playCursor) *playCursor = bytes;
  if (writeCursor) *writeCursor = bytes;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetVolume(LONG* volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard guard(m_stateLock);
  *volume = m_state.volume;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetPan(LONG* pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard guard(m_stateLock);
  *pan = m_state.pan;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetFrequency(DWORD* frequency) {
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard guard(m_stateLock);
  *frequency = m_state.frequency;
  return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                              DWORD flags) {
  if (part1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
  const auto size = static_cast<DWORD>(m_bytes.size());
  if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) GetCurrentPosition(nullptr, &offset);
  if ((flags & DSBLOCK_ENTIREBUFFER) != 0) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  const DWORD first = std::min(bytes, size - offset);
  const DWORD second = bytes - first;
  if (second != 0 && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;

  std::lock_guard guard(m_lockMutex);
  if (m_locked) return DSERR_INVALIDCALL;
  m_locked = true;
  m_lockedPart1 = m_bytes.data() + offset;
  *part1 = m_lockedPart1;
  *bytes1 = first;
  if (part2) *part2 = second != 0 ? m_bytes.data() : nullptr;
  if (bytes2) *bytes2 = second;
  return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID part1, DWORD /*bytes1*/, LPVOID /*part2*/, DWORD /*bytes2*/) {
  std::shared_ptr<const VoiceLevels> fresh;
  {
    std::lock_guard guard(m_lockMutex);
    if (!m_locked || part1 != m_lockedPart1) return DSERR_INVALIDPARAM;
    m_locked = false;
    m_lockedPart1 = nullptr;
    // The whole buffer is converted again: unlocking is a load-time step, not a playing one.
    fresh = m_mixer->Levels().Get(m_bytes, m_format);
  }
  {
    std::lock_guard guard(m_stateLock);
    m_levels.swap(fresh);
  }
  // A pass may still read the old levels; let go of them only once it has finished.
  m_mixer->RetirePass();
  fresh.reset();
  return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  if (!m_state.playing) ++m_state.epoch;
  m_state.looping = (flags & DSBPLAY_LOOPING) != 0;
  SetPlaying(m_state, true);
  return DS_OK;
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD position) {
  if (position >= m_bytes.size()) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  m_state.cursor = PlayCursor{position / m_format.nBlockAlign, 0};
  ++m_state.epoch;
  return DS_OK;
}

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  m_state.volume = volume;
  return DS_OK;
}

HRESULT SecondaryBuffer::SetPan(LONG pan) {
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  m_state.pan = pan;
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = m_format.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard guard(m_stateLock);
  m_state.frequency = frequency;
  return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
  std::lock_guard guard(m_stateLock);
  if (m_state.playing) ++m_state.epoch;
  SetPlaying(m_state, false);
  return DS_OK;
}

void SecondaryBuffer::MixInto(std::span<float> block, std::uint32_t outputRate) {
  if (!m_playingHint.load(std::memory_order_relaxed)) return;
  PlayState state;
  const VoiceLevels* levels = nullptr;
  {
    std::lock_guard guard(m_stateLock);
    if (!m_state.playing) return;
    state = m_state;
    levels = m_levels.get();
  }
  // Outside the lock: a control call can change the state meanwhile; it then wins below.
  const StereoGain pan = PanGains(Has(DSBCAPS_CTRLPAN) ? state.pan : DSBPAN_CENTER);
  const float volume = VolumeGain(Has(DSBCAPS_CTRLVOLUME) ? state.volume : DSBVOLUME_MAX);
  const VoiceParameters params{state.frequency, outputRate, state.looping,
                               StereoGain{pan.left * volume, pan.right * volume}};
  PlayCursor cursor = state.cursor;
  const bool stillPlaying = levels ? RenderVoice(*levels, cursor, params, block)
                                   : AdvanceSilently(cursor, m_frames, params, block.size() / 2);

  std::lock_guard guard(m_stateLock);
  if (m_state.epoch != state.epoch) return;
  if (stillPlaying) {
    m_state.cursor = cursor;
  } else {
    // A buffer that played to its end stops there and starts again from its first frame.
    m_state.cursor = PlayCursor{};
    ++m_state.epoch;
    SetPlaying(m_state, false);
  }
}
