#pragma once
// The sound device the program plays through: the software mixer pulled by a real-time output,
// chosen from one table (RealtimeDirectSound.cpp): on Linux a PulseAudio (or PipeWire) server
// straight, else SDL2's; on Windows WASAPI's shared mode.
#include <chrono>

#include "platform/dsound/DirectSound.h"
#if !defined(_WIN32)
#include "platform/pulseaudio/PulseAudioOutput.h"
#endif

// A device over the first output of the table that opens, or over the one ORVEL_AUDIO names
// ("pulseaudio", "sdl"; "wasapi" on Windows) alone; a name of no output leaves the usual order.
// On Linux SDL_AUDIODRIVER naming a driver other than "pulseaudio" skips PulseAudio. Never waits
// long for a server that does not answer: a few seconds at most, then SDL without its PulseAudio
// driver, or none. DSERR_NODRIVER when no output opens (the program then shows its device box).
HRESULT CreateRealtimeDirectSound(IDirectSound** ds);

// The waits of that choice; the defaults are the program's, tests make them short.
struct RealtimeDevicePeriods {
  // How long making the device may take in all, and the least of it that SDL gets.
  std::chrono::milliseconds budget{4000};
  std::chrono::milliseconds sdlAtLeast{1500};
#if !defined(_WIN32)
  PulseAudioOutput::Periods pulse;
#endif
};
HRESULT CreateRealtimeDirectSound(IDirectSound** ds, const RealtimeDevicePeriods& periods);

// Whether ORVEL_AUDIO=dsound asks for the system's DirectSound in place of the program's own
// device (Windows only: the system mixes, at its own limits, for comparing traces and sound).
bool SystemDirectSoundChosen();

// From now on DirectSoundCreate opens that device (or the system's, when chosen). The program
// calls this once at start-up, before the dialog opens its device. Ahead: the first device is
// opened at once on a thread of its own (connecting to a sound server takes a few
// milliseconds, more with a slow one), while the caller goes on making its window; the first
// DirectSoundCreate waits for that device and takes it, with the result it had, and every later
// one opens a device of its own.
enum class DeviceOpening { WhenAsked, Ahead };
void InstallRealtimeDirectSound(DeviceOpening opening = DeviceOpening::WhenAsked);
