#include "platform/output/RealtimeDirectSound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/SoftwareMixer.h"

#if defined(_WIN32)
#include "platform/wasapi/WasapiOutput.h"
#else
#include "platform/pulseaudio/PulseAudioOutput.h"
#include "platform/sdlaudio/SdlAudioOutput.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// What the openings of one device share: when it began, and what the outputs tried before
// found out about the system.
struct Attempt {
  const RealtimeDevicePeriods& periods;
  Clock::time_point started = Clock::now();
  // A PulseAudio server took the connection and stayed silent: every client of it would wait.
  bool silentServer = false;
  // The output was named in ORVEL_AUDIO: its own choices of the user's are honoured alone.
  bool named = false;
};

using Opener = std::unique_ptr<AudioOutput> (*)(const std::shared_ptr<SoftwareMixer>& mixer,
                                                Attempt& attempt);

struct OutputRow {
  const char* name;  // as ORVEL_AUDIO names it
  Opener open;
};

#if defined(_WIN32)

std::unique_ptr<AudioOutput> OpenWasapi(const std::shared_ptr<SoftwareMixer>& mixer, Attempt&) {
  return WasapiOutput::Open(mixer);
}

#else

// SDL_AUDIODRIVER is how a user picks a sound system for SDL programs; it is honoured here too.
bool PulseAudioWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // Unset and empty both count as no choice made.
  return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

std::unique_ptr<AudioOutput> OpenPulseAudio(const std::shared_ptr<SoftwareMixer>& mixer,
                                            Attempt& attempt) {
  if (!attempt.named && !PulseAudioWanted()) return nullptr;
  return PulseAudioOutput::Open(mixer, &attempt.silentServer, attempt.periods.pulse);
}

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
                                           Clock::duration limit) {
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

std::unique_ptr<AudioOutput> OpenSdl(const std::shared_ptr<SoftwareMixer>& mixer,
                                     Attempt& attempt) {
  // A server that took the connection and stays silent would hold SDL's PulseAudio driver
  // just as long: SDL gets its other drivers only.
  const std::string drivers =
      attempt.silentServer ? SdlAudioOutput::DriversButPulse() : std::string();
  if (attempt.silentServer && drivers.empty()) return nullptr;
  // Some of SDL's drivers wait for a sound server that does not answer as long as it stays
  // silent (ALSA's default device is often PulseAudio's plugin, which waits half a minute): SDL
  // gets what the attempts before it left of the budget, and never less than sdlAtLeast (an
  // output chosen by SDL_AUDIODRIVER, with no PulseAudio attempt before it, has the whole budget).
  const auto limit = std::max<Clock::duration>(
      attempt.periods.sdlAtLeast, attempt.started + attempt.periods.budget - Clock::now());
  return OpenSdlWithin(mixer, drivers, attempt.silentServer, limit);
}

#endif

// Every real-time output the program knows, in the order they are tried.
constexpr OutputRow kOutputs[] = {
#if defined(_WIN32)
    {"wasapi", &OpenWasapi},
#else
    {"pulseaudio", &OpenPulseAudio},
    {"sdl", &OpenSdl},
#endif
};

// The row ORVEL_AUDIO names, or null (unset, or a name of no row here: the usual order).
const OutputRow* NamedOutput() {
  const char* wanted = std::getenv("ORVEL_AUDIO");
  if (wanted == nullptr) return nullptr;
  for (const OutputRow& row : kOutputs) {
    if (std::string_view(wanted) == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

HRESULT CreateRealtimeDirectSound(IDirectSound** ds) { return CreateRealtimeDirectSound(ds, {}); }

HRESULT CreateRealtimeDirectSound(IDirectSound** ds, const RealtimeDevicePeriods& periods) {
  if (ds == nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  auto mixer = std::make_shared<SoftwareMixer>(AudioOutput::kRate, DSBFREQUENCY_MAX);
  Attempt attempt{periods};
  std::unique_ptr<AudioOutput> output;
  if (const OutputRow* named = NamedOutput(); named != nullptr) {
    attempt.named = true;
    output = named->open(mixer, attempt);
  } else {
    for (const OutputRow& row : kOutputs) {
      output = row.open(mixer, attempt);
      if (output) break;
    }
  }
  if (!output) return DSERR_NODRIVER;
  *ds = new DirectSoundDevice(std::move(mixer), std::move(output));
  return DS_OK;
}

bool SystemDirectSoundChosen() {
#if defined(_WIN32)
  const char* wanted = std::getenv("ORVEL_AUDIO");
  return wanted != nullptr && std::string_view(wanted) == "dsound";
#else
  return false;
#endif
}

namespace {

// A device opened ahead, until the first DirectSoundCreate takes it; released if none does.
class DeviceOpenedAhead {
 public:
  DeviceOpenedAhead()
      : m_opening(std::async(std::launch::async, [] {
          Opened opened;
          opened.result = CreateRealtimeDirectSound(&opened.device);
          return opened;
        })) {}
  ~DeviceOpenedAhead() {
    if (!m_taken.exchange(true)) {
      if (IDirectSound* device = m_opening.get().device) device->Release();
    }
  }
  DeviceOpenedAhead(const DeviceOpenedAhead&) = delete;
  DeviceOpenedAhead& operator=(const DeviceOpenedAhead&) = delete;

  // The device opened ahead for the first call, a new one for every other.
  HRESULT Create(IDirectSound** ds) {
    if (m_taken.exchange(true)) return CreateRealtimeDirectSound(ds);
    if (ds == nullptr) {
      if (IDirectSound* device = m_opening.get().device) device->Release();
      return DSERR_INVALIDPARAM;
    }
    const Opened opened = m_opening.get();
    *ds = opened.device;
    return opened.result;
  }

 private:
  struct Opened {
    HRESULT result = DSERR_NODRIVER;
    IDirectSound* device = nullptr;
  };
  std::future<Opened> m_opening;
  std::atomic<bool> m_taken{false};
};

}  // namespace

void InstallRealtimeDirectSound(DeviceOpening opening) {
  // No factory is the system's DirectSound (Windows only).
  if (SystemDirectSoundChosen()) {
    SetDirectSoundFactory(DirectSoundFactory{});
  } else if (opening == DeviceOpening::Ahead) {
    auto ahead = std::make_shared<DeviceOpenedAhead>();
    SetDirectSoundFactory([ahead](IDirectSound** ds) { return ahead->Create(ds); });
  } else {
    SetDirectSoundFactory([](IDirectSound** ds) { return CreateRealtimeDirectSound(ds); });
  }
}
