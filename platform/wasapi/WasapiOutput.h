#pragma once
// The real-time output on Windows: the default render endpoint in WASAPI's shared mode, 48 kHz
// interleaved stereo float32, event-driven: the system signals the output's own thread whenever
// a period's worth of its buffer is free, and the thread pulls the mixer for exactly that.
//
// The buffer is asked for at kBufferMs, the smallest that shared mode gives without gaps on
// ordinary hardware, so a note is heard within a period or two of its start. While nothing has
// sounded for kIdleSeconds and no voice plays, the stream is closed (as DirectSound stops mixing
// when no buffer plays; a stream only stopped would keep the system's threads for it busy): the
// thread then waits for a voice start alone and costs nothing. A start opens it again on the same
// endpoint, which takes a few milliseconds. A start behind queued silence drops that silence first
// (the stream stopped, reset and filled again), so the note is the next thing the endpoint plays.
// Dropping only silence never cuts a sound.
//
// An endpoint that goes away (unplugged, or the default changed) is opened again, the default
// one, every kRetryMs; voices wait meanwhile, as they do while stopped, and go on once it is back.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/SoftwareMixer.h"

class WasapiOutput final : public AudioOutput {
 public:
  static constexpr int kBufferMs = 20;
  static constexpr int kRetryMs = 1000;
  // How long Open waits for the endpoint to open.
  static constexpr int kOpenTimeoutMs = 3000;

  // Null when no render endpoint opens in shared mode with this format.
  static std::unique_ptr<WasapiOutput> Open(std::shared_ptr<SoftwareMixer> mixer);
  ~WasapiOutput() override;

  WasapiOutput(const WasapiOutput&) = delete;
  WasapiOutput& operator=(const WasapiOutput&) = delete;

  // Idle: no stream is open.
  bool Idle() const override { return m_stopped.load(); }
  void Wake() noexcept override;
  void Stop() noexcept override;

  // For tests and diagnostics: how often a voice start dropped the queued silence, and the
  // endpoint's buffer in frames.
  int Flushes() const { return m_flushes.load(); }
  std::uint32_t BufferFrames() const { return m_bufferFrames.load(); }

 private:
  struct Stream;
  explicit WasapiOutput(std::shared_ptr<SoftwareMixer> mixer);
  void Run();

  // Auto-reset events (HANDLE): the endpoint's "room in the buffer", a voice start or Stop.
  void* m_roomEvent = nullptr;
  void* m_wakeEvent = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_stopped{false};
  std::atomic<int> m_flushes{0};
  std::atomic<std::uint32_t> m_bufferFrames{0};
  // Frames at the end of what was last written that are all zero (the thread's; read by Wake).
  std::atomic<std::uint64_t> m_silentFrames{0};
  // The first opening's result, handed from the thread to Open: 0 waiting, 1 open, -1 failed.
  std::atomic<int> m_opened{0};
};
