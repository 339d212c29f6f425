#pragma once
// The sound device the program plays through: the software mixer pulled by a real-time output.
#include <chrono>

#include "platform/dsound/DirectSound.h"
#include "platform/pulseaudio/PulseAudioOutput.h"

// A device over a freshly opened output: a PulseAudio (or PipeWire) server straight when one
// answers, SDL2's default output otherwise, or only SDL2's when SDL_AUDIODRIVER names a driver
// other than "pulseaudio". DSERR_NODRIVER when neither opens. Never waits long for a server
// that does not answer: a few seconds at most, then SDL without its PulseAudio driver, or none.
HRESULT CreateRealtimeDirectSound(IDirectSound** ds);

// The waits of that choice; the defaults are the program's, tests make them short.
struct RealtimeDevicePeriods {
  // How long making the device may take in all, and the least of it that SDL gets.
  std::chrono::milliseconds budget{4000};
  std::chrono::milliseconds sdlAtLeast{1500};
  PulseAudioOutput::Periods pulse;
};
HRESULT CreateRealtimeDirectSound(IDirectSound** ds, const RealtimeDevicePeriods& periods);

// From now on DirectSoundCreate opens that output. The program calls this once at start-up,
// before the dialog opens its device.
void InstallRealtimeDirectSound();
