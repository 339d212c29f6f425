// DirectSoundCreate: the installed factory's device (the program installs its own, over WASAPI;
// tests theirs), or, with none installed, dsound.dll's, found when first asked for.
#include <mutex>

#include "platform/dsound/DirectSound.h"

namespace {

std::mutex g_factoryMutex;
DirectSoundFactory g_factory;

using SystemCreate = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

SystemCreate SystemDirectSoundCreate() {
  static const SystemCreate create = [] {
    HMODULE module = LoadLibraryW(L"dsound.dll");
    if (module == nullptr) return SystemCreate{};
    return reinterpret_cast<SystemCreate>(
        reinterpret_cast<void*>(GetProcAddress(module, "DirectSoundCreate")));
  }();
  return create;
}

}  // namespace

void SetDirectSoundFactory(DirectSoundFactory factory) {
  std::lock_guard guard(g_factoryMutex);
  g_factory = std::move(factory);
}

extern "C" HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, LPUNKNOWN outer) {
  if (ds == nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  DirectSoundFactory factory;
  {
    std::lock_guard guard(g_factoryMutex);
    factory = g_factory;
  }
  if (factory) return device == nullptr && outer == nullptr ? factory(ds) : DSERR_INVALIDPARAM;
  const SystemCreate create = SystemDirectSoundCreate();
  return create != nullptr ? create(device, ds, outer) : DSERR_NODRIVER;
}
