// DirectSoundCreate: the installed factory's device, or the real-time SDL2 output.
#include <mutex>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/DirectSoundDevice.h"
#include "platform/dsound/SdlAudioOutput.h"

namespace {

std::mutex g_factoryMutex;
DirectSoundFactory g_factory;

}  // namespace

void SetDirectSoundFactory(DirectSoundFactory factory) {
  std::lock_guard guard(g_factoryMutex);
  g_factory = std::move(factory);
}

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, void* outer) {
  if (ds == nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (device != nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
  DirectSoundFactory factory;
  {
    std::lock_guard guard(g_factoryMutex);
    factory = g_factory;
  }
  if (factory) return factory(ds);

  auto mixer = std::make_shared<SoftwareMixer>(SdlAudioOutput::kRate);
  auto output = SdlAudioOutput::Open(mixer);
  if (!output) return DSERR_NODRIVER;
  *ds = new DirectSoundDevice(std::move(mixer), std::move(output));
  return DS_OK;
}
