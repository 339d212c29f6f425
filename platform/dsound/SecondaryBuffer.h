#pragma once
// A static secondary buffer: the bytes the program writes, and the mixer voice that plays them.
// The API's checks and units live here; the voice holds the play state (controls, position,
// playing) that control calls change and the mixer advances.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>

#include "platform/dsound/DirectSound.h"
#include "platform/mixer/MixerVoice.h"

class SoftwareMixer;

class SecondaryBuffer final : public IDirectSoundBuffer {
 public:
  // desc must have passed CheckSecondaryDescription. Null when the mixer has no room left.
  static SecondaryBuffer* Create(std::shared_ptr<SoftwareMixer> mixer, const DSBUFFERDESC& desc);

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
  SecondaryBuffer(const DSBUFFERDESC& desc, std::unique_ptr<MixerVoice> voice);
  ~SecondaryBuffer() = default;

  bool Has(DWORD control) const { return (m_flags & control) != 0; }

  std::atomic<DWORD> m_references{1};
  const DWORD m_flags;
  const WAVEFORMATEX m_format;

  // Control threads only.
  std::mutex m_lockMutex;
  // From calloc, not a vector: the system hands out a voice-sized block already zeroed, which
  // a vector would write over with zeros again before the voice's own bytes are copied in.
  struct FreeBytes {
    void operator()(BYTE* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<BYTE[], FreeBytes> m_bytes;
  const std::size_t m_size;
  std::span<BYTE> Bytes() const { return {m_bytes.get(), m_size}; }
  bool m_locked = false;
  BYTE* m_lockedPart1 = nullptr;

  // Last, so that it leaves the mix before anything else of the buffer goes.
  const std::unique_ptr<MixerVoice> m_voice;
};
