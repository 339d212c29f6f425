#include "tests/dsound/SdlDirectSound.h"

#include <memory>

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/sdlaudio/SdlAudioOutput.h"

HRESULT CreateSdlDirectSound(IDirectSound** ds) {
  if (ds == nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  auto mixer = std::make_shared<SoftwareMixer>(AudioOutput::kRate, DSBFREQUENCY_MAX);
  auto output = SdlAudioOutput::Open(mixer);
  if (!output) return DSERR_NODRIVER;
  *ds = new DirectSoundDevice(std::move(mixer), std::move(output));
  return DS_OK;
}

void InstallSdlDirectSound() { SetDirectSoundFactory(&CreateSdlDirectSound); }
