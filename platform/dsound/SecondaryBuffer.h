#pragma once
// A static secondary buffer: the bytes the program writes, their float levels for the mixer, and
// the play state (controls, position, playing) that control calls change and the mixer advances.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/SpinLock.h"
#include "platform/dsound/VoiceLevels.h"
#include "platform/dsound/VoiceRenderer.h"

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
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;

  // Mixer side: adds one block of this buffer, if it plays, at the given output rate.
  void MixInto(std::span<float> block, std::uint32_t outputRate);
  bool IsPlaying() const { return m_playingHint.load(std::memory_order_acquire); }

 private:
  SecondaryBuffer(std::shared_ptr<SoftwareMixer> mixer, const DSBUFFERDESC& desc);
  ~SecondaryBuffer() override = default;

  struct PlayState {
    bool playing = false;
    bool looping = false;
    PlayCursor cursor;
    LONG volume = DSBVOLUME_MAX;
    LONG pan = DSBPAN_CENTER;
    DWORD frequency = 0;
    // Bumped by every control call that moves the position, so the mixer does not write back a
    // position computed from the state before it.
    std::uint32_t epoch = 0;
  };

  bool Has(DWORD control) const { return (m_flags & control) != 0; }
  void SetPlaying(PlayState& state, bool playing);

  std::shared_ptr<SoftwareMixer> m_mixer;
  std::atomic<DWORD> m_references{1};
  const DWORD m_flags;
  const WAVEFORMATEX m_format;
  const std::uint64_t m_frames;

  // Control threads only.
  std::mutex m_lockMutex;
  std::vector<BYTE> m_bytes;
  bool m_locked = false;
  BYTE* m_lockedPart1 = nullptr;

  // Shared with the audio thread, under m_stateLock.
  mutable SpinLock m_stateLock;
  PlayState m_state;
  std::shared_ptr<const VoiceLevels> m_levels;  // null until the first Unlock
  std::atomic<bool> m_playingHint{false};
};
