#pragma once
// The sound device the program plays through: the software mixer pulled by SDL2's default output.
#include "platform/dsound/DirectSound.h"

// A device over a freshly opened SDL2 output; DSERR_NODRIVER when SDL opens no output device.
HRESULT CreateSdlDirectSound(IDirectSound** ds);

// From now on DirectSoundCreate opens the SDL2 output. The program calls this once at start-up,
// before the dialog opens its device.
void InstallSdlDirectSound();
