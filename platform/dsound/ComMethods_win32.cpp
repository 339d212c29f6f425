// The parts of the system's DirectSound interfaces that the program's own device and buffers
// take only because COM's tables have them: the program never calls them. Each answers as
// DirectSound does for a device and buffers of this kind, or says it cannot.
#include <cstring>

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/dsound/PrimaryBuffer.h"
#include "platform/dsound/SecondaryBuffer.h"

namespace {

// IUnknown and the one interface the object is.
HRESULT QueryOne(IUnknown* self, REFIID iid, REFIID own, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own)) return E_NOINTERFACE;
  self->AddRef();
  *object = self;
  return S_OK;
}

}  // namespace

HRESULT DirectSoundDevice::QueryInterface(REFIID iid, void** object) {
  return QueryOne(this, iid, IID_IDirectSound, object);
}

HRESULT DirectSoundDevice::GetCaps(LPDSCAPS caps) {
  if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
  std::memset(reinterpret_cast<BYTE*>(caps) + sizeof(caps->dwSize), 0,
              sizeof(DSCAPS) - sizeof(caps->dwSize));
  caps->dwFlags = DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                  DSCAPS_SECONDARY16BIT | DSCAPS_CONTINUOUSRATE | DSCAPS_EMULDRIVER;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  return DS_OK;
}

HRESULT DirectSoundDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER copy) {
  if (copy != nullptr) *copy = nullptr;
  return DSERR_UNSUPPORTED;
}

HRESULT DirectSoundDevice::Compact() { return DS_OK; }

HRESULT DirectSoundDevice::GetSpeakerConfig(LPDWORD config) {
  if (config == nullptr) return DSERR_INVALIDPARAM;
  *config = DSSPEAKER_STEREO;
  return DS_OK;
}

HRESULT DirectSoundDevice::SetSpeakerConfig(DWORD) { return DS_OK; }

HRESULT DirectSoundDevice::Initialize(LPCGUID) { return DSERR_ALREADYINITIALIZED; }

namespace {

HRESULT BufferCaps(LPDSBCAPS caps, DWORD flags, DWORD bytes) {
  if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags | DSBCAPS_LOCSOFTWARE;
  caps->dwBufferBytes = bytes;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT CopyFormat(const WAVEFORMATEX& own, LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  // PCM formats carry no extra bytes: the record without cbSize is the whole of it.
  const DWORD needed = sizeof(PCMWAVEFORMAT);
  if (format == nullptr) {
    if (written == nullptr) return DSERR_INVALIDPARAM;
    *written = needed;
    return DS_OK;
  }
  if (size < needed) return DSERR_INVALIDPARAM;
  std::memcpy(format, &own, needed);
  if (size >= sizeof(WAVEFORMATEX)) format->cbSize = 0;
  if (written != nullptr) *written = size >= sizeof(WAVEFORMATEX) ? sizeof(WAVEFORMATEX) : needed;
  return DS_OK;
}

}  // namespace

HRESULT SecondaryBuffer::QueryInterface(REFIID iid, void** object) {
  return QueryOne(this, iid, IID_IDirectSoundBuffer, object);
}
HRESULT SecondaryBuffer::GetCaps(LPDSBCAPS caps) {
  return BufferCaps(caps, m_flags, static_cast<DWORD>(m_size));
}
HRESULT SecondaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  return CopyFormat(m_format, format, size, written);
}
HRESULT SecondaryBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) {
  return DSERR_ALREADYINITIALIZED;
}
// A secondary buffer's format is fixed at its creation.
HRESULT SecondaryBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }
// Held in memory: never lost.
HRESULT SecondaryBuffer::Restore() { return DS_OK; }

HRESULT PrimaryBuffer::QueryInterface(REFIID iid, void** object) {
  return QueryOne(this, iid, IID_IDirectSoundBuffer, object);
}
HRESULT PrimaryBuffer::GetCaps(LPDSBCAPS caps) { return BufferCaps(caps, m_flags, 0); }
HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  // What the mix is made in, as 16-bit PCM (the record has no float).
  WAVEFORMATEX own{};
  own.wFormatTag = WAVE_FORMAT_PCM;
  own.nChannels = 2;
  own.nSamplesPerSec = 48000;
  own.wBitsPerSample = 16;
  own.nBlockAlign = 4;
  own.nAvgBytesPerSec = 48000 * 4;
  return CopyFormat(own, format, size, written);
}
HRESULT PrimaryBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) {
  return DSERR_ALREADYINITIALIZED;
}
// At the normal cooperative level the primary buffer's format cannot be set.
HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_PRIOLEVELNEEDED; }
HRESULT PrimaryBuffer::Restore() { return DS_OK; }
