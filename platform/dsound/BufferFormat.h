#pragma once
// Which secondary-buffer descriptions the device accepts.
#include "platform/dsound/DirectSound.h"

// DS_OK, DSERR_BADFORMAT for a wave format the device cannot play, or DSERR_INVALIDPARAM for a
// malformed description (size field, buffer size, missing format).
HRESULT CheckSecondaryDescription(const DSBUFFERDESC& desc);

// The format is PCM, 8-bit unsigned or 16-bit signed, 1 or 2 channels, 100..200000 frames per
// second, with the block alignment those imply.
bool IsPlayableFormat(const WAVEFORMATEX& format);
