#include "platform/dsound/PrimaryBuffer.h"

DWORD PrimaryBuffer::AddRef() { return m_references.fetch_add(1) + 1; }

DWORD PrimaryBuffer::Release() {
  const DWORD left = m_references.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT PrimaryBuffer::GetStatus(DWORD* status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  *status = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (playCursor == nullptr && writeCursor == nullptr) return DSERR_INVALIDPARAM;
  if (playCursor) *playCursor = 0;
  if (writeCursor) *writeCursor = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetVolume(LONG* volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if ((m_flags & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  *volume = m_volume.load();
  return DS_OK;
}

HRESULT PrimaryBuffer::GetPan(LONG* pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if ((m_flags & DSBCAPS_CTRLPAN) == 0) return DSERR_CONTROLUNAVAIL;
  *pan = m_pan.load();
  return DS_OK;
}

// A primary buffer has no frequency control of its own.
HRESULT PrimaryBuffer::GetFrequency(DWORD* /*frequency*/) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetFrequency(DWORD /*frequency*/) { return DSERR_CONTROLUNAVAIL; }

// At the normal cooperative level the primary buffer cannot be written.
HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID*, DWORD*, LPVOID*, DWORD*, DWORD) {
  return DSERR_INVALIDCALL;
}
HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) { return DSERR_INVALIDCALL; }

HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD priority, DWORD /*flags*/) {
  return reserved != 0 || priority != 0 ? DSERR_INVALIDPARAM : DS_OK;
}

HRESULT PrimaryBuffer::Stop() { return DS_OK; }

HRESULT PrimaryBuffer::SetVolume(LONG volume) {
  if ((m_flags & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  m_volume.store(volume);
  return DS_OK;
}

HRESULT PrimaryBuffer::SetPan(LONG pan) {
  if ((m_flags & DSBCAPS_CTRLPAN) == 0) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  m_pan.store(pan);
  return DS_OK;
}
