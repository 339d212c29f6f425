#include "platform/sdlaudio/SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <span>

namespace {

using Clock = std::chrono::steady_clock;

// SDL2 is opened the first time an SDL output is wanted, not linked: the program starts on its own
// sound server connection, and SDL2 with the fifty libraries it pulls in (windowing systems,
// graphics) would otherwise be loaded and bound at every start for a fallback it rarely takes.
struct SdlLibrary {
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
  decltype(&SDL_ResetHint) ResetHint = nullptr;
  decltype(&SDL_GetNumAudioDrivers) GetNumAudioDrivers = nullptr;
  decltype(&SDL_GetAudioDriver) GetAudioDriver = nullptr;
  bool loaded = false;
};

template <class Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once and never unloaded (SDL's threads may outlive any one output).
const SdlLibrary& Sdl() {
  static const SdlLibrary sdl = [] {
    SdlLibrary l;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return l;
    l.loaded = Find(library, "SDL_InitSubSystem", l.InitSubSystem) &&
               Find(library, "SDL_QuitSubSystem", l.QuitSubSystem) &&
               Find(library, "SDL_GetCurrentAudioDriver", l.GetCurrentAudioDriver) &&
               Find(library, "SDL_OpenAudioDevice", l.OpenAudioDevice) &&
               Find(library, "SDL_PauseAudioDevice", l.PauseAudioDevice) &&
               Find(library, "SDL_CloseAudioDevice", l.CloseAudioDevice) &&
               Find(library, "SDL_SetHintWithPriority", l.SetHintWithPriority) &&
               Find(library, "SDL_ResetHint", l.ResetHint) &&
               Find(library, "SDL_GetNumAudioDrivers", l.GetNumAudioDrivers) &&
               Find(library, "SDL_GetAudioDriver", l.GetAudioDriver);
    return l;
  }();
  return sdl;
}

// How often the supervisor looks while the stream is open.
constexpr auto kLook = std::chrono::milliseconds(250);

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<SoftwareMixer> mixer,
                                                     const char* drivers, double idleSeconds) {
  if (!Sdl().loaded) return nullptr;
  // The driver is chosen once, as the subsystem starts; the hint is not left behind for
  // another opening.
  if (drivers != nullptr)
    Sdl().SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers, SDL_HINT_OVERRIDE);
  const bool started = Sdl().InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (drivers != nullptr) Sdl().ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return nullptr;
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(mixer), idleSeconds));
  if (!output->OpenStream()) {
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = Sdl().GetCurrentAudioDriver();
  output->m_mayClose = driver == nullptr || std::strcmp(driver, "disk") != 0;
  output->Listen();
  output->m_supervisor = std::thread([self = output.get()] { self->Supervise(); });
  return output;
}

std::string SdlAudioOutput::DriversButPulse() {
  std::string drivers;
  if (!Sdl().loaded) return drivers;
  for (int i = 0; i < Sdl().GetNumAudioDrivers(); ++i) {
    const char* name = Sdl().GetAudioDriver(i);
    // disk and dummy play nowhere: SDL only takes them when asked by name, and so must this list.
    if (name == nullptr || std::strcmp(name, "pulseaudio") == 0 || std::strcmp(name, "disk") == 0 ||
        std::strcmp(name, "dummy") == 0)
      continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

SdlAudioOutput::~SdlAudioOutput() { Stop(); }

void SdlAudioOutput::Stop() noexcept {
  if (!m_supervisor.joinable()) return;  // never opened, or stopped already
  StopListening();
  m_stopping = true;
  if (!m_wakePending.exchange(true)) m_wake.release();
  m_supervisor.join();
  if (m_device != 0) CloseStream();
  Sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::OpenStream() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kFrames;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, the mixer always sees this.
  m_device = Sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) return false;
  m_open = true;
  ++m_openings;
  Sdl().PauseAudioDevice(m_device, 0);
  return true;
}

void SdlAudioOutput::CloseStream() {
  // Returns once the callback has stopped for good.
  Sdl().CloseAudioDevice(m_device);
  m_device = 0;
  m_open = false;
}

void SdlAudioOutput::Wake() noexcept {
  m_starts.fetch_add(1);
  // Only a closed stream needs the supervisor; while it is open it counts the starts itself.
  if (!m_open.load() && !m_wakePending.exchange(true)) m_wake.release();
}

void SdlAudioOutput::Supervise() {
  std::uint64_t starts = m_starts.load();
  Clock::time_point lastActive = Clock::now();
  const auto idleFor =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_idleSeconds));
  while (!m_stopping) {
    if (m_open) {
      if (m_wake.try_acquire_for(kLook)) m_wakePending = false;
      const std::uint64_t now = m_starts.load();
      if (now != starts || Mixer().AnyPlaying()) {
        starts = now;
        lastActive = Clock::now();
        continue;
      }
      if (!m_mayClose || Clock::now() - lastActive < idleFor) continue;
      CloseStream();
      // A voice that started as the stream closed either saw it closed (and woke this thread)
      // or is counted here.
      if (m_starts.load() == starts && !Mixer().AnyPlaying()) continue;
    } else {
      m_wake.acquire();
      m_wakePending = false;
      if (m_stopping) break;
    }
    // Open again: a voice started. If the device will not open now, the next start tries again.
    starts = m_starts.load();
    lastActive = Clock::now();
    OpenStream();
  }
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  const std::span<float> samples(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
  output->Pull(samples);
}
