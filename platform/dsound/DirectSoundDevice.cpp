#include "platform/dsound/DirectSoundDevice.h"

#include "platform/dsound/BufferFormat.h"
#include "platform/dsound/PrimaryBuffer.h"
#include "platform/dsound/SecondaryBuffer.h"

DirectSoundDevice::DirectSoundDevice(std::shared_ptr<SoftwareMixer> mixer,
                                     std::unique_ptr<AudioOutput> output)
    : m_mixer(std::move(mixer)), m_output(std::move(output)) {}

DirectSoundDevice::~DirectSoundDevice() {
  // The output stops first, so nothing pulls the mixer once the device is gone. Secondary
  // buffers keep the mixer alive until their own last Release.
  if (m_output) m_output->Stop();
  m_output.reset();
  if (m_primary) m_primary->Release();
}

DWORD DirectSoundDevice::AddRef() { return m_references.fetch_add(1) + 1; }

DWORD DirectSoundDevice::Release() {
  const DWORD left = m_references.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT DirectSoundDevice::SetCooperativeLevel(HWND window, DWORD level) {
  if (window == nullptr) return DSERR_INVALIDPARAM;
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT DirectSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                             DirectSoundOuter outer) {
  if (buffer == nullptr) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (desc == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
  if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
    if (desc->dwSize != DSBUFFERDESC_SIZE && desc->dwSize != sizeof(DSBUFFERDESC))
      return DSERR_INVALIDPARAM;
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
    if (m_primary == nullptr) m_primary = new PrimaryBuffer(desc->dwFlags);
    m_primary->AddRef();
    *buffer = m_primary;
    return DS_OK;
  }
  if (const HRESULT check = CheckSecondaryDescription(*desc); check != DS_OK) return check;
  SecondaryBuffer* created = SecondaryBuffer::Create(m_mixer, *desc);
  if (created == nullptr) return DSERR_OUTOFMEMORY;
  *buffer = created;
  return DS_OK;
}
