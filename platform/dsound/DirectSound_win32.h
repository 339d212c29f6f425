#pragma once
// The system's DirectSound interfaces, records and constants. The program's own device implements
// these interfaces over the software mixer (as on Linux); the system's device from dsound.dll
// stays available in its place (ORVEL_AUDIO=dsound), Windows then mixing the buffers itself.
#include <functional>

#include "platform/win32/WinTypes.h"

#include <dsound.h>
#include <mmreg.h>

// The size the program writes into DSBUFFERDESC::dwSize: this system's own record. The 32-bit
// layout's 36 is refused by 64-bit DirectSound, which would fail every start with the device
// message.
inline constexpr DWORD DSBUFFERDESC_SIZE = sizeof(DSBUFFERDESC);

// The highest frequency the program's own buffers play at: every rate the sequencer makes within
// the commands' bounds (K28 O8 B+), at its pitch. The system's DirectSound stops at 200000 (its
// header's value, replaced here), and a note above that keeps the previous note's pitch.
#undef DSBFREQUENCY_MAX
inline constexpr DWORD DSBFREQUENCY_MAX = 7208960;
// The highest sample rate a buffer's format may have, as in DirectSound.
inline constexpr DWORD DSBFORMAT_RATE_MAX = 200000;

// The last argument of CreateSoundBuffer: COM's aggregating object.
using DirectSoundOuter = IUnknown*;

// DirectSoundCreate opens the installed factory's device (the program installs its own, tests
// theirs); with none installed, dsound.dll's.
using DirectSoundFactory = std::function<HRESULT(IDirectSound** ds)>;
void SetDirectSoundFactory(DirectSoundFactory factory);
