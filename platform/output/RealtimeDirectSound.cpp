/*
 * Joins one software mixer to the first output that opens and wraps the pair as a DirectSound
 * device.
 */
#include "platform/output/RealtimeDirectSound.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/pulseaudio/PulseAudioOutput.h"
#include "platform/sdlaudio/SdlAudioOutput.h"

namespace {

// The mixer is built once, at the PulseAudio rate, and may end up feeding the SDL output, so the
// two rates must agree.
static_assert(PulseAudioOutput::kRate == SdlAudioOutput::kRate);

// SDL_AUDIODRIVER is how a user picks a sound system for SDL programs; it is honoured here too.
bool PulseAudioWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // Unset and empty both count as no choice made.
  return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

}  // namespace

HRESULT CreateRealtimeDirectSound(IDirectSound** ds) {
  if (ds == nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  auto mixer = std::make_shared<SoftwareMixer>(PulseAudioOutput::kRate, DSBFREQUENCY_MAX);
  std::unique_ptr<AudioOutput> output;
  if (PulseAudioWanted()) output = PulseAudioOutput::Open(mixer);
  // Reached when PulseAudio was not wanted or did not open; mixer is still held here, so it can be
  // offered again.
  if (!output) output = SdlAudioOutput::Open(mixer);
  if (!output) return DSERR_NODRIVER;
  *ds = new DirectSoundDevice(std::move(mixer), std::move(output));
  return DS_OK;
}

void InstallRealtimeDirectSound() { SetDirectSoundFactory(&CreateRealtimeDirectSound); }
