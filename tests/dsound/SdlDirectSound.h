#pragma once
// A sound device over SDL2's output alone, for the tests of that output (the program installs
// platform/output's, which chooses from its table).
#include "platform/dsound/DirectSound.h"

// A device over a freshly opened SDL2 output; DSERR_NODRIVER when SDL opens no output device.
HRESULT CreateSdlDirectSound(IDirectSound** ds);

// From now on DirectSoundCreate opens the SDL2 output.
void InstallSdlDirectSound();
