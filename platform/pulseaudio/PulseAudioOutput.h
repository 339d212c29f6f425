#pragma once
// The real-time output straight to a PulseAudio server (PipeWire's included): 48 kHz interleaved
// stereo float32, the mixer pulled on the thread of the client library's event loop (PulseLoop,
// ours) in requests of one timer period (16 ms) with two periods queued.
//
// Why not through SDL: SDL asks the server for a queue of one small buffer and leaves the request
// size to it, which wakes its thread three to four times per buffer; with a buffer small enough
// for a prompt first note that costs some 3 % of a core while a song plays. Here the requests are
// large, so the thread wakes 62 times a second, and the first note of a song is still prompt:
// when a voice starts while everything queued is silence, the queue is dropped first
// (pa_stream_flush), so the note is the next thing the server plays instead of waiting behind
// 32 ms of nothing. Dropping only silence never cuts a sound.
//
// A server that goes away (restarted, as desktops do on updates) is connected to again as soon as
// it is back.
//
// While nothing has sounded for Periods::idleSeconds the stream is corked, as DirectSound stops
// mixing when no buffer plays: the server then asks for nothing and no thread of ours wakes. A
// voice start uncorks it. A voice moves on only as the mixer is pulled, so nothing is lost while
// corked.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/SoftwareMixer.h"

class PulseLoop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

// The output's waits; the defaults are the program's, tests make them short.
struct PulseAudioPeriods {
  double idleSeconds = 2.0;     // silence before the stream is corked
  int connectTimeoutMs = 2000;  // how long Open waits for a server that does not answer
  int retryMs = 1000;           // how often a server that went away is looked for again
};

class PulseAudioOutput final : public AudioOutput {
 public:
  static constexpr int kRequestFrames = 768;
  static constexpr int kQueueFrames = 2 * kRequestFrames;
  using Periods = PulseAudioPeriods;

  // Null when no server answers (none running, or refused) or the stream cannot be made.
  // *silentServer (when given) tells whether a server took the connection but did not answer
  // within periods.connectTimeoutMs (hung or stopped): every other client of it would wait too.
  static std::unique_ptr<PulseAudioOutput> Open(std::shared_ptr<SoftwareMixer> mixer,
                                                bool* silentServer = nullptr,
                                                const Periods& periods = {});
  ~PulseAudioOutput() override;

  PulseAudioOutput(const PulseAudioOutput&) = delete;
  PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

  // Idle: the stream is corked.
  bool Idle() const override { return m_corked.load(); }
  void Wake() noexcept override;
  void Stop() noexcept override;

  // For tests and diagnostics: whether the stream is corked now, and how often a voice start
  // dropped the queued silence.
  bool Corked() const { return m_corked.load(); }
  int Flushes() const { return m_flushes.load(); }

 private:
  PulseAudioOutput(std::shared_ptr<SoftwareMixer> mixer, const Periods& periods);

  bool Connect();
  bool StartContext();
  bool CreateStream();
  bool WaitUntilReady();
  void DropConnection();
  void ScheduleReconnect();
  void Disconnect();

  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
  void Fill(std::size_t bytes);

  const Periods m_periods;
  std::unique_ptr<PulseLoop> m_loop;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  pa_time_event* m_retry = nullptr;
  // Under the loop's lock.
  bool m_timedOut = false;
  bool m_failed = false;     // the first stream could not be made
  bool m_connected = false;  // Open succeeded: from now on a lost server is looked for again
  bool m_stopping = false;
  // Frames at the end of what was last written that are all zero; the loop's thread writes it,
  // a voice start reads it first without the lock.
  std::atomic<std::uint64_t> m_silentFrames{0};
  std::atomic<bool> m_corked{false};
  std::atomic<int> m_flushes{0};
};
