#pragma once
// IDirectSound over the software mixer. Whatever pulls the mixer (a real-time output, or an
// offline renderer) is kept alive by the device as its output.
#include <atomic>
#include <memory>

#include "platform/dsound/DirectSound.h"
#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/SoftwareMixer.h"

class DirectSoundDevice final : public IDirectSound {
 public:
  DirectSoundDevice(std::shared_ptr<SoftwareMixer> mixer, std::unique_ptr<AudioOutput> output);

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            DirectSoundOuter outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
#if defined(_WIN32)
  // COM's part of the interface, for what the program never calls on its device.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT GetCaps(LPDSCAPS caps) override;
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER copy) override;
  HRESULT Compact() override;
  HRESULT GetSpeakerConfig(LPDWORD config) override;
  HRESULT SetSpeakerConfig(DWORD config) override;
  HRESULT Initialize(LPCGUID device) override;
#endif

 private:
  ~DirectSoundDevice();

  std::atomic<DWORD> m_references{1};
  std::shared_ptr<SoftwareMixer> m_mixer;
  std::unique_ptr<AudioOutput> m_output;
  IDirectSoundBuffer* m_primary = nullptr;  // one reference, made on first request
};
