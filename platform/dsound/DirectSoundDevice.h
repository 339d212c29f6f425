#pragma once
// IDirectSound over the software mixer. Whatever pulls the mixer (the PulseAudio or SDL2 stream, or
// an offline renderer) is kept alive by the device as its output.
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
                            void* outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

 private:
  ~DirectSoundDevice() override;

  std::atomic<DWORD> m_references{1};
  std::shared_ptr<SoftwareMixer> m_mixer;
  std::unique_ptr<AudioOutput> m_output;
  IDirectSoundBuffer* m_primary = nullptr;  // one reference, made on first request
};
