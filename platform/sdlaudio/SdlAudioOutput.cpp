#include "platform/sdlaudio/SdlAudioOutput.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <span>

namespace {

using Clock = std::chrono::steady_clock;

// How often the supervisor looks while the stream is open.
constexpr auto kLook = std::chrono::milliseconds(250);

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<SoftwareMixer> mixer,
                                                     const char* drivers) {
  // The driver is chosen once, as the subsystem starts; the hint is not left behind for
  // another opening.
  if (drivers != nullptr) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers, SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (drivers != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return nullptr;
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(mixer)));
  if (!output->OpenStream()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  output->m_mayClose = driver == nullptr || std::strcmp(driver, "disk") != 0;
  output->Listen();
  output->m_supervisor = std::thread([self = output.get()] { self->Supervise(); });
  return output;
}

std::string SdlAudioOutput::DriversButPulse() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const char* name = SDL_GetAudioDriver(i);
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
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) return false;
  m_open = true;
  ++m_openings;
  SDL_PauseAudioDevice(m_device, 0);
  return true;
}

void SdlAudioOutput::CloseStream() {
  // Returns once the callback has stopped for good.
  SDL_CloseAudioDevice(m_device);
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
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kIdleSeconds));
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
