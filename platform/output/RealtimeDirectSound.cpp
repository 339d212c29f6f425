#include "platform/output/RealtimeDirectSound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/pulseaudio/PulseAudioOutput.h"
#include "platform/sdlaudio/SdlAudioOutput.h"

namespace {

static_assert(PulseAudioOutput::kRate == SdlAudioOutput::kRate);

// SDL_AUDIODRIVER is how a user picks a sound system for SDL programs; it is honoured here too.
bool PulseAudioWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

// How long making the device may take in all. Some of SDL's drivers wait for a sound server
// that does not answer as long as it stays silent (ALSA's default device is often PulseAudio's
// plugin, which waits half a minute), and the program must come up or say it has no sound within
// a few seconds (RealtimeDevicePeriods::budget); a working output opens in a small fraction of
// this. SDL gets what our own PulseAudio connection left of it, and never less than sdlAtLeast.

// One SDL opening on a thread of its own. Left behind at the deadline, it finishes by itself
// whenever SDL returns and takes down what it made.
struct SdlOpening {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  std::unique_ptr<SdlAudioOutput> output;
};

// While an abandoned opening is still inside SDL, SDL is not entered again: its subsystem is
// half started.
std::atomic<bool> g_sdlBusy{false};

std::unique_ptr<AudioOutput> OpenSdlWithin(std::shared_ptr<SoftwareMixer> mixer,
                                           std::string drivers, bool chosenDrivers,
                                           std::chrono::steady_clock::duration limit) {
  if (g_sdlBusy.load()) return nullptr;
  auto opening = std::make_shared<SdlOpening>();
  std::thread([opening, mixer = std::move(mixer), drivers = std::move(drivers),
               chosenDrivers]() mutable {
    auto output = SdlAudioOutput::Open(std::move(mixer), chosenDrivers ? drivers.c_str() : nullptr);
    std::unique_lock lock(opening->mutex);
    if (opening->abandoned) {
      lock.unlock();
      output.reset();
      g_sdlBusy = false;
      return;
    }
    opening->output = std::move(output);
    opening->finished = true;
    opening->done.notify_one();
  }).detach();
  std::unique_lock lock(opening->mutex);
  if (!opening->done.wait_for(lock, limit, [&] { return opening->finished; })) {
    opening->abandoned = true;
    g_sdlBusy = true;
    return nullptr;
  }
  return std::move(opening->output);
}

}  // namespace

HRESULT CreateRealtimeDirectSound(IDirectSound** ds) { return CreateRealtimeDirectSound(ds, {}); }

HRESULT CreateRealtimeDirectSound(IDirectSound** ds, const RealtimeDevicePeriods& periods) {
  if (ds == nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  const auto started = std::chrono::steady_clock::now();
  auto mixer = std::make_shared<SoftwareMixer>(PulseAudioOutput::kRate, DSBFREQUENCY_MAX);
  std::unique_ptr<AudioOutput> output;
  bool silentServer = false;
  if (PulseAudioWanted()) output = PulseAudioOutput::Open(mixer, &silentServer, periods.pulse);
  if (!output) {
    // A server that took the connection and stays silent would hold SDL's PulseAudio driver
    // just as long: SDL gets its other drivers only.
    const std::string drivers = silentServer ? SdlAudioOutput::DriversButPulse() : std::string();
    const auto limit = std::max<std::chrono::steady_clock::duration>(
        periods.sdlAtLeast, started + periods.budget - std::chrono::steady_clock::now());
    if (!silentServer || !drivers.empty())
      output = OpenSdlWithin(mixer, drivers, silentServer, limit);
  }
  if (!output) return DSERR_NODRIVER;
  *ds = new DirectSoundDevice(std::move(mixer), std::move(output));
  return DS_OK;
}

void InstallRealtimeDirectSound() {
  SetDirectSoundFactory([](IDirectSound** ds) { return CreateRealtimeDirectSound(ds); });
}
