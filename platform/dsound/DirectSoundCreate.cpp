// DirectSoundCreate: the device of the installed factory. Which output is real is the
// program's choice (it installs platform/output's, chosen from its table), so this library links
// no audio system.
#include <mutex>

#include "platform/dsound/DirectSound.h"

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
  if (!factory) return DSERR_NODRIVER;
  return factory(ds);
}
