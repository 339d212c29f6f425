#pragma once
// The system's DirectSound: its interfaces, records and constants, and DirectSoundCreate from
// dsound.dll. Windows mixes the buffers itself.
#include <functional>

#include "platform/win32/WinTypes.h"

#include <dsound.h>
#include <mmreg.h>

// The size the program writes into DSBUFFERDESC::dwSize: this system's own record. The 32-bit
// layout's 36 is refused by 64-bit DirectSound, which would fail every start with the device
// message.
inline constexpr DWORD DSBUFFERDESC_SIZE = sizeof(DSBUFFERDESC);

// DirectSoundCreate is dsound.dll's, unless a factory is installed (tests install their own
// devices); an empty factory means the system's device again.
using DirectSoundFactory = std::function<HRESULT(IDirectSound** ds)>;
void SetDirectSoundFactory(DirectSoundFactory factory);
