#pragma once
// The fallback real-time output: one SDL2 callback stream, 48 kHz interleaved stereo float32, a
// small buffer, pulling the software mixer on SDL's audio thread.
//
// While nothing plays the stream is closed, as DirectSound stops mixing when no buffer plays: an
// open stream costs a few percent of a core even when it only carries silence (SDL's thread and
// the sound server's keep running). A supervisor thread of its own closes it once no voice has
// played for the idle period (kIdleSeconds in the program) and opens it again as soon as one
// starts; neither the timer thread (which starts the notes) nor the audio callback ever waits for
// that. A voice moves on only as the mixer is pulled, so a note that starts while the stream opens
// is late by the opening, never cut. SDL's disk driver, which records the stream to a file, is
// never closed: it would start its file over.
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/SoftwareMixer.h"

class SdlAudioOutput final : public AudioOutput {
 public:
  static constexpr int kFrames = 256;

  // Null when SDL has no usable audio driver or no output device opens. `drivers`, when given,
  // names the SDL drivers to try, comma-separated, in place of SDL's own choice and of
  // SDL_AUDIODRIVER. idleSeconds: how long nothing plays before the stream is closed (tests
  // make it short).
  static std::unique_ptr<SdlAudioOutput> Open(std::shared_ptr<SoftwareMixer> mixer,
                                              const char* drivers = nullptr,
                                              double idleSeconds = kIdleSeconds);
  // The drivers SDL tries by itself, without its PulseAudio one: for when a PulseAudio server
  // has been found not to answer, since SDL's driver would wait for it as long as it is silent.
  static std::string DriversButPulse();
  ~SdlAudioOutput() override;

  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Idle: the stream is closed.
  bool Idle() const override { return !m_open.load(); }
  void Wake() noexcept override;
  void Stop() noexcept override;

  // Whether the stream is open now, and how many times it has been opened (for tests and
  // diagnostics).
  bool StreamOpen() const { return m_open.load(); }
  int Openings() const { return m_openings.load(); }

 private:
  SdlAudioOutput(std::shared_ptr<SoftwareMixer> mixer, double idleSeconds)
      : AudioOutput(std::move(mixer)), m_idleSeconds(idleSeconds) {}
  static void Callback(void* self, std::uint8_t* stream, int length);

  bool OpenStream();
  void CloseStream();
  void Supervise();

  const double m_idleSeconds;
  std::uint32_t m_device = 0;  // the supervisor's (and the constructor's, before it runs)
  bool m_mayClose = true;
  std::atomic<bool> m_open{false};
  std::atomic<int> m_openings{0};
  std::atomic<bool> m_stopping{false};
  // Starts since the supervisor last looked, and its wake-up: released once per wait, by a start
  // while the stream is closed or by the destructor.
  std::atomic<std::uint64_t> m_starts{0};
  std::atomic<bool> m_wakePending{false};
  std::binary_semaphore m_wake{0};
  std::thread m_supervisor;
};
