#include "platform/dsound/SecondaryBuffer.h"

#include <algorithm>
#include <new>

#include "platform/mixer/SoftwareMixer.h"

SecondaryBuffer* SecondaryBuffer::Create(std::shared_ptr<SoftwareMixer> mixer,
                                         const DSBUFFERDESC& desc) {
  const WAVEFORMATEX& format = *desc.lpwfxFormat;
  auto voice =
      MixerVoice::Create(std::move(mixer), SampleFormat{format.nChannels, format.wBitsPerSample},
                         desc.dwBufferBytes / format.nBlockAlign, format.nSamplesPerSec);
  if (!voice) return nullptr;
  return new SecondaryBuffer(desc, std::move(voice));
}

SecondaryBuffer::SecondaryBuffer(const DSBUFFERDESC& desc, std::unique_ptr<MixerVoice> voice)
    : m_flags(desc.dwFlags),
      m_format(*desc.lpwfxFormat),
      m_bytes(static_cast<BYTE*>(std::calloc(std::max<std::size_t>(desc.dwBufferBytes, 1), 1))),
      m_size(desc.dwBufferBytes),
      m_voice(std::move(voice)) {
  if (!m_bytes) throw std::bad_alloc();
  // Silence until written: 0x80 is the zero of unsigned 8-bit samples.
  if (m_format.wBitsPerSample == 8) std::fill_n(m_bytes.get(), m_size, BYTE{0x80});
}

DWORD SecondaryBuffer::AddRef() { return m_references.fetch_add(1) + 1; }

DWORD SecondaryBuffer::Release() {
  const DWORD left = m_references.fetch_sub(1) - 1;
  // The voice leaves the mix as the buffer is deleted: after that no pass reads it any more.
  if (left == 0) delete this;
  return left;
}

HRESULT SecondaryBuffer::GetStatus(DWORD* status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  const MixerVoice::Status voice = m_voice->GetStatus();
  *status = 0;
  if (voice.playing) *status |= DSBSTATUS_PLAYING | (voice.looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT SecondaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (playCursor == nullptr && writeCursor == nullptr) return DSERR_INVALIDPARAM;
  const auto bytes = static_cast<DWORD>(m_voice->GetStatus().frame * m_format.nBlockAlign);
  if (playCursor) *playCursor = bytes;
  if (writeCursor) *writeCursor = bytes;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetVolume(LONG* volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = m_voice->Volume();
  return DS_OK;
}

HRESULT SecondaryBuffer::GetPan(LONG* pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = m_voice->Pan();
  return DS_OK;
}

HRESULT SecondaryBuffer::GetFrequency(DWORD* frequency) {
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  *frequency = m_voice->Frequency();
  return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1,
                              LPVOID* part2, DWORD* bytes2, DWORD flags) {
  if (part1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
  const auto size = static_cast<DWORD>(m_size);
  if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) GetCurrentPosition(nullptr, &offset);
  if ((flags & DSBLOCK_ENTIREBUFFER) != 0) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  const DWORD first = std::min(bytes, size - offset);
  const DWORD second = bytes - first;
  if (second != 0 && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;

  std::lock_guard guard(m_lockMutex);
  if (m_locked) return DSERR_INVALIDCALL;
  m_locked = true;
  m_lockedPart1 = m_bytes.get() + offset;
  *part1 = m_lockedPart1;
  *bytes1 = first;
  if (part2) *part2 = second != 0 ? m_bytes.get() : nullptr;
  if (bytes2) *bytes2 = second;
  return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID part1, DWORD /*bytes1*/, LPVOID /*part2*/,
                                DWORD /*bytes2*/) {
  std::lock_guard guard(m_lockMutex);
  if (!m_locked || part1 != m_lockedPart1) return DSERR_INVALIDPARAM;
  m_locked = false;
  m_lockedPart1 = nullptr;
  // The whole buffer is handed over again: unlocking is a load-time step, not a playing one.
  m_voice->SetSamples(Bytes());
  return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
  m_voice->Play((flags & DSBPLAY_LOOPING) != 0);
  return DS_OK;
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD position) {
  if (position >= m_size) return DSERR_INVALIDPARAM;
  m_voice->SetPosition(position / m_format.nBlockAlign);
  return DS_OK;
}

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  m_voice->SetVolume(volume);
  return DS_OK;
}

HRESULT SecondaryBuffer::SetPan(LONG pan) {
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  m_voice->SetPan(pan);
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = m_format.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  m_voice->SetFrequency(frequency);
  return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
  m_voice->Stop();
  return DS_OK;
}
