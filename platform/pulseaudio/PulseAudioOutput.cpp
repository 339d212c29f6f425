#include "platform/pulseaudio/PulseAudioOutput.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include "platform/pulseaudio/PulseLoop.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::size_t kFrameBytes = 2 * sizeof(float);

// Frames at the end of an interleaved stereo block that are zero on both sides.
std::size_t TrailingSilentFrames(std::span<const float> samples) {
  std::size_t end = samples.size();
  while (end > 0 && samples[end - 1] == 0.0f) --end;
  return (samples.size() - end) / 2;
}

void Release(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

// Holds the loop's lock, unless the caller is the loop's own thread, which holds it already.
class LoopLock {
 public:
  explicit LoopLock(PulseLoop& loop) : m_loop(loop.InThread() ? nullptr : &loop) {
    if (m_loop != nullptr) m_loop->Lock();
  }
  ~LoopLock() {
    if (m_loop != nullptr) m_loop->Unlock();
  }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  PulseLoop* m_loop;
};

}  // namespace

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::Open(std::shared_ptr<SoftwareMixer> mixer,
                                                         bool* silentServer,
                                                         const Periods& periods) {
  std::unique_ptr<PulseAudioOutput> output(new PulseAudioOutput(std::move(mixer), periods));
  const bool connected = output->Connect();
  // Read after Connect has given the loop's lock back; the loop no longer sets it then.
  if (silentServer != nullptr) *silentServer = !connected && output->m_timedOut;
  if (!connected) return nullptr;  // the destructor takes down what was made
  output->Listen();
  return output;
}

PulseAudioOutput::PulseAudioOutput(std::shared_ptr<SoftwareMixer> mixer, const Periods& periods)
    : AudioOutput(std::move(mixer)), m_periods(periods) {}

PulseAudioOutput::~PulseAudioOutput() { Stop(); }

void PulseAudioOutput::Stop() noexcept {
  // No voice start reaches this object once this returns, and the loop's thread has ended.
  StopListening();
  Disconnect();
}

bool PulseAudioOutput::Connect() {
  m_loop = PulseLoop::Create();
  if (m_loop == nullptr) return false;
  if (!StartContext()) return false;  // the loop does not run yet: nothing else touches it
  m_loop->Lock();
  if (!m_loop->Start("OrvelPulse")) {
    m_loop->Unlock();
    return false;
  }
  const bool ready = WaitUntilReady();
  m_connected = ready;
  m_loop->Unlock();
  return ready;
}

// A new context, connecting; once it is ready its state callback makes the stream.
bool PulseAudioOutput::StartContext() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orvel");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "orvel");
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
  m_context = pa_context_new_with_proplist(m_loop->Api(), "Orvel", properties);
  pa_proplist_free(properties);
  if (m_context == nullptr) return false;
  pa_context_set_state_callback(m_context, &OnContextState, this);
  // No autospawn: a desktop without a server has another way to sound (SDL tries it next).
  return pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

bool PulseAudioOutput::CreateStream() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 2};
  m_stream = pa_stream_new(m_context, "Orvel", &spec, nullptr);
  if (m_stream == nullptr) return false;
  pa_stream_set_state_callback(m_stream, &OnStreamState, this);
  pa_stream_set_write_callback(m_stream, &OnWritable, this);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = kQueueFrames * kFrameBytes;
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = kRequestFrames * kFrameBytes;
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  return pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY,
                                    nullptr, nullptr) >= 0;
}

// Under the loop's lock: waits for the context and the stream to be ready, no longer than
// m_periods.connectTimeoutMs in all.
bool PulseAudioOutput::WaitUntilReady() {
  pa_mainloop_api* api = m_loop->Api();
  pa_time_event* deadline = pa_context_rttime_new(
      m_context,
      pa_rtclock_now() + static_cast<pa_usec_t>(m_periods.connectTimeoutMs) * PA_USEC_PER_MSEC,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* output = static_cast<PulseAudioOutput*>(self);
        output->m_timedOut = true;
        output->m_loop->Signal();
      },
      this);
  bool ready = false;
  while (!m_timedOut && !m_failed) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) break;
    if (m_stream != nullptr) {
      const pa_stream_state_t state = pa_stream_get_state(m_stream);
      if (state == PA_STREAM_READY) {
        ready = true;
        break;
      }
      if (!PA_STREAM_IS_GOOD(state)) break;
    }
    m_loop->Wait();
  }
  if (deadline != nullptr) api->time_free(deadline);
  return ready;
}

// Under the loop's lock.
void PulseAudioOutput::DropConnection() {
  if (m_stream != nullptr) {
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
  }
  if (m_context != nullptr) {
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
  }
  m_corked = false;
  m_silentFrames = 0;
}

// Under the loop's lock. A server that goes away once the output has played (restarted, as
// desktops do on updates) is looked for again every m_periods.retryMs; voices wait meanwhile, as
// they do while corked, and go on once it is back.
void PulseAudioOutput::ScheduleReconnect() {
  if (!m_connected || m_stopping || m_retry != nullptr) return;
  pa_mainloop_api* api = m_loop->Api();
  struct timeval when;
  pa_gettimeofday(&when);
  pa_timeval_add(&when, static_cast<pa_usec_t>(m_periods.retryMs) * PA_USEC_PER_MSEC);
  m_retry = api->time_new(
      api, &when,
      [](pa_mainloop_api* loopApi, pa_time_event* event, const struct timeval*, void* self) {
        auto* output = static_cast<PulseAudioOutput*>(self);
        loopApi->time_free(event);
        output->m_retry = nullptr;
        output->DropConnection();
        if (!output->StartContext()) output->ScheduleReconnect();
      },
      this);
}

void PulseAudioOutput::Disconnect() {
  if (m_loop == nullptr) return;
  m_loop->Lock();
  m_stopping = true;
  if (m_retry != nullptr) {
    m_loop->Api()->time_free(m_retry);
    m_retry = nullptr;
  }
  DropConnection();
  m_loop->Unlock();
  m_loop->Stop();
  m_loop.reset();
}

void PulseAudioOutput::OnContextState(pa_context* context, void* self) {
  auto* output = static_cast<PulseAudioOutput*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY && output->m_stream == nullptr && !output->CreateStream()) {
    output->m_failed = true;
    output->ScheduleReconnect();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    output->ScheduleReconnect();
  }
  output->m_loop->Signal();
}

void PulseAudioOutput::OnStreamState(pa_stream* stream, void* self) {
  auto* output = static_cast<PulseAudioOutput*>(self);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) output->ScheduleReconnect();
  output->m_loop->Signal();
}

void PulseAudioOutput::OnWritable(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulseAudioOutput*>(self)->Fill(bytes);
}

// On the loop's thread, with its lock held.
void PulseAudioOutput::Fill(std::size_t bytes) {
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(m_stream, &data, &size) < 0 || data == nullptr) return;
    size = std::min(size, bytes);
    size -= size % kFrameBytes;
    if (size == 0) {
      pa_stream_cancel_write(m_stream);
      return;
    }
    const std::span<float> samples(static_cast<float*>(data), size / sizeof(float));
    Pull(samples);
    const std::size_t frames = samples.size() / 2;
    const std::size_t silent = TrailingSilentFrames(samples);
    m_silentFrames.store(silent == frames ? m_silentFrames.load() + frames : silent);
    if (pa_stream_write(m_stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
  }
  if (m_silentFrames.load() >= static_cast<std::uint64_t>(m_periods.idleSeconds * kRate) &&
      !Mixer().AnyPlaying()) {
    m_corked = true;
    Release(pa_stream_cork(m_stream, 1, nullptr, nullptr));
  }
}

// On the thread that started the voice (the timer's), which never holds a lock the loop's thread
// waits for.
void PulseAudioOutput::Wake() noexcept {
  // Usually something sounds already, and there is nothing to do.
  if (!m_corked.load() && m_silentFrames.load() < kQueueFrames) return;
  LoopLock lock(*m_loop);
  if (m_stream == nullptr || pa_stream_get_state(m_stream) != PA_STREAM_READY) return;
  // Looked at again under the lock: a pull may have taken the voice in meanwhile.
  if (!m_corked.load() && m_silentFrames.load() < kQueueFrames) return;
  // Everything queued is silence: dropped, so the voice is what plays next.
  Release(pa_stream_flush(m_stream, nullptr, nullptr));
  m_flushes.fetch_add(1);
  m_silentFrames = 0;
  if (m_corked.exchange(false)) Release(pa_stream_cork(m_stream, 0, nullptr, nullptr));
}
