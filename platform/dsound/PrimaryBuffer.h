#pragma once
// The device's primary buffer. The program creates it and never plays it: its controls accept
// what DirectSound would accept and change nothing that is heard.
#include <atomic>

#include "platform/dsound/DirectSound.h"

class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  explicit PrimaryBuffer(DWORD flags) : m_flags(flags) {}

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
               DWORD* bytes2, DWORD flags) override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
#if defined(_WIN32)
  // COM's part of the interface, for what the program never calls on its buffers.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT GetCaps(LPDSBCAPS caps) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
  HRESULT Initialize(LPDIRECTSOUND device, LPCDSBUFFERDESC desc) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT Restore() override;
#endif

 private:
  ~PrimaryBuffer() = default;

  std::atomic<DWORD> m_references{1};
  const DWORD m_flags;
  std::atomic<LONG> m_volume{DSBVOLUME_MAX};
  std::atomic<LONG> m_pan{DSBPAN_CENTER};
};
