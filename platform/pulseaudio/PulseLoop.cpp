#include "platform/pulseaudio/PulseLoop.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

// The library declares these and leaves them to the loop.
struct pa_io_event {
  PulseLoop* loop;
  int fd;
  pa_io_event_flags_t events;
  pa_io_event_cb_t callback;
  void* userdata;
  pa_io_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

struct pa_time_event {
  PulseLoop* loop;
  bool enabled;
  std::int64_t due;  // microseconds on the monotonic clock
  struct timeval when;
  pa_time_event_cb_t callback;
  void* userdata;
  pa_time_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

struct pa_defer_event {
  PulseLoop* loop;
  bool enabled;
  pa_defer_event_cb_t callback;
  void* userdata;
  pa_defer_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

namespace {

std::int64_t MonotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The library marks a time on its monotonic clock with this bit of tv_usec; other times are on
// the wall clock.
constexpr long kMonotonicMark = 1L << 30;

std::int64_t DueOf(const struct timeval& when) {
  if ((when.tv_usec & kMonotonicMark) != 0) {
    return static_cast<std::int64_t>(when.tv_sec) * 1000000 + (when.tv_usec & ~kMonotonicMark);
  }
  struct timeval wall {};
  gettimeofday(&wall, nullptr);
  const std::int64_t fromNow = (static_cast<std::int64_t>(when.tv_sec) - wall.tv_sec) * 1000000 +
                               (static_cast<std::int64_t>(when.tv_usec) - wall.tv_usec);
  return MonotonicMicroseconds() + fromNow;
}

short PollEventsOf(pa_io_event_flags_t flags) {
  return static_cast<short>(((flags & PA_IO_EVENT_INPUT) != 0 ? POLLIN : 0) |
                            ((flags & PA_IO_EVENT_OUTPUT) != 0 ? POLLOUT : 0) |
                            ((flags & PA_IO_EVENT_ERROR) != 0 ? POLLERR : 0) |
                            ((flags & PA_IO_EVENT_HANGUP) != 0 ? POLLHUP : 0));
}

pa_io_event_flags_t FlagsOf(short revents) {
  return static_cast<pa_io_event_flags_t>(((revents & POLLIN) != 0 ? PA_IO_EVENT_INPUT : 0) |
                                          ((revents & POLLOUT) != 0 ? PA_IO_EVENT_OUTPUT : 0) |
                                          ((revents & POLLERR) != 0 ? PA_IO_EVENT_ERROR : 0) |
                                          ((revents & POLLHUP) != 0 ? PA_IO_EVENT_HANGUP : 0));
}

PulseLoop* LoopOf(pa_mainloop_api* api) { return static_cast<PulseLoop*>(api->userdata); }

}  // namespace

std::unique_ptr<PulseLoop> PulseLoop::Create() {
  std::unique_ptr<PulseLoop> loop(new PulseLoop());
  loop->m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (loop->m_wakeFd < 0) return nullptr;
  pa_mainloop_api& api = loop->m_api;
  api.userdata = loop.get();
  api.io_new = &IoNew;
  api.io_enable = &IoEnable;
  api.io_free = &IoFree;
  api.io_set_destroy = &IoSetDestroy;
  api.time_new = &TimeNew;
  api.time_restart = &TimeRestart;
  api.time_free = &TimeFree;
  api.time_set_destroy = &TimeSetDestroy;
  api.defer_new = &DeferNew;
  api.defer_enable = &DeferEnable;
  api.defer_free = &DeferFree;
  api.defer_set_destroy = &DeferSetDestroy;
  api.quit = &Quit;
  // Made here, so that no poll allocates while a stream plays.
  loop->m_pollfds.reserve(16);
  loop->m_polledIo.reserve(16);
  return loop;
}

PulseLoop::~PulseLoop() {
  Stop();
  // What is left goes as the library's own loop lets it go: every destroy callback called.
  for (pa_io_event* event : m_io) event->dead = true;
  for (pa_time_event* event : m_times) event->dead = true;
  for (pa_defer_event* event : m_defers) event->dead = true;
  m_dirty = true;
  Collect();
  if (m_wakeFd >= 0) close(m_wakeFd);
}

// Its caller may hold the lock already: the thread waits for it before it looks at anything.
bool PulseLoop::Start(const char* name) {
  m_quit = false;
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  pthread_setname_np(m_thread.native_handle(), name);
  return true;
}

void PulseLoop::Stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard guard(m_mutex);
    m_quit = true;
  }
  Changed();
  m_thread.join();
}

void PulseLoop::Wait() {
  std::unique_lock lock(m_mutex, std::adopt_lock);
  m_signal.wait(lock);
  lock.release();  // the caller keeps holding it
}

void PulseLoop::Changed() {
  if (InThread()) return;  // the loop looks at its events again before it polls
  const std::uint64_t one = 1;
  // A full counter already wakes the poll; nothing else can go wrong with an eventfd.
  [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

void PulseLoop::Run() {
  m_threadId = std::this_thread::get_id();
  std::unique_lock lock(m_mutex);
  while (!m_quit) {
    DispatchDefers();
    Collect();
    if (m_quit) break;
    m_pollfds.clear();
    m_polledIo.clear();
    m_pollfds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    for (pa_io_event* event : m_io) {
      if (event->dead) continue;
      m_pollfds.push_back(pollfd{event->fd, PollEventsOf(event->events), 0});
      m_polledIo.push_back(event);
    }
    const int timeout = Timeout(MonotonicMicroseconds());
    lock.unlock();
    const int ready = poll(m_pollfds.data(), m_pollfds.size(), timeout);
    lock.lock();
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (m_pollfds[0].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
    }
    DispatchTimes(MonotonicMicroseconds());
    if (ready > 0) DispatchIo();
  }
  m_threadId = std::thread::id();
}

void PulseLoop::DispatchDefers() {
  // By index: a callback may add events.
  for (std::size_t i = 0; i < m_defers.size() && !m_quit; ++i) {
    pa_defer_event* event = m_defers[i];
    if (!event->dead && event->enabled) event->callback(&m_api, event, event->userdata);
  }
}

void PulseLoop::DispatchTimes(std::int64_t now) {
  for (std::size_t i = 0; i < m_times.size() && !m_quit; ++i) {
    pa_time_event* event = m_times[i];
    if (event->dead || !event->enabled || event->due > now) continue;
    event->enabled = false;  // a time event fires once, until restarted
    const struct timeval when = event->when;
    event->callback(&m_api, event, &when, event->userdata);
  }
}

void PulseLoop::DispatchIo() {
  // m_polledIo stays as it was polled: events added meanwhile wait for the next poll, and freed
  // ones are only marked dead until Collect.
  for (std::size_t i = 0; i < m_polledIo.size() && !m_quit; ++i) {
    const short revents = m_pollfds[i + 1].revents;
    pa_io_event* event = m_polledIo[i];
    if (revents == 0 || event->dead) continue;
    event->callback(&m_api, event, event->fd, FlagsOf(revents), event->userdata);
  }
}

void PulseLoop::Collect() {
  if (!m_dirty) return;
  m_dirty = false;
  // A destroy callback may free further events: taken out first, called after.
  std::vector<pa_io_event*> io;
  std::vector<pa_time_event*> times;
  std::vector<pa_defer_event*> defers;
  const auto take = [](auto& from, auto& to) {
    const auto dead = std::stable_partition(from.begin(), from.end(),
                                            [](const auto* event) { return !event->dead; });
    to.assign(dead, from.end());
    from.erase(dead, from.end());
  };
  take(m_io, io);
  take(m_times, times);
  take(m_defers, defers);
  for (pa_io_event* event : io) {
    if (event->destroy != nullptr) event->destroy(&m_api, event, event->userdata);
    delete event;
  }
  for (pa_time_event* event : times) {
    if (event->destroy != nullptr) event->destroy(&m_api, event, event->userdata);
    delete event;
  }
  for (pa_defer_event* event : defers) {
    if (event->destroy != nullptr) event->destroy(&m_api, event, event->userdata);
    delete event;
  }
  if (m_dirty) Collect();
}

int PulseLoop::Timeout(std::int64_t now) const {
  for (const pa_defer_event* event : m_defers) {
    if (!event->dead && event->enabled) return 0;
  }
  std::int64_t next = -1;
  for (const pa_time_event* event : m_times) {
    if (event->dead || !event->enabled) continue;
    if (next < 0 || event->due < next) next = event->due;
  }
  if (next < 0) return -1;
  if (next <= now) return 0;
  // Rounded up: a poll that ends early would only go round once more.
  return static_cast<int>(std::min<std::int64_t>((next - now + 999) / 1000, 60 * 60 * 1000));
}

pa_io_event* PulseLoop::IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                              pa_io_event_cb_t callback, void* userdata) {
  PulseLoop* loop = LoopOf(api);
  auto* event = new pa_io_event{loop, fd, events, callback, userdata};
  loop->m_io.push_back(event);
  loop->Changed();
  return event;
}

void PulseLoop::IoEnable(pa_io_event* event, pa_io_event_flags_t events) {
  if (event->events == events) return;
  event->events = events;
  event->loop->Changed();
}

void PulseLoop::IoFree(pa_io_event* event) {
  event->dead = true;
  event->loop->m_dirty = true;
  event->loop->Changed();
}

void PulseLoop::IoSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback) {
  event->destroy = callback;
}

pa_time_event* PulseLoop::TimeNew(pa_mainloop_api* api, const struct timeval* when,
                                  pa_time_event_cb_t callback, void* userdata) {
  PulseLoop* loop = LoopOf(api);
  auto* event = new pa_time_event{loop, when != nullptr, 0, {}, callback, userdata};
  if (when != nullptr) {
    event->when = *when;
    event->due = DueOf(*when);
  }
  loop->m_times.push_back(event);
  if (event->enabled) loop->Changed();
  return event;
}

void PulseLoop::TimeRestart(pa_time_event* event, const struct timeval* when) {
  event->enabled = when != nullptr;
  if (when == nullptr) return;
  event->when = *when;
  event->due = DueOf(*when);
  event->loop->Changed();
}

void PulseLoop::TimeFree(pa_time_event* event) {
  event->dead = true;
  event->enabled = false;
  event->loop->m_dirty = true;
}

void PulseLoop::TimeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback) {
  event->destroy = callback;
}

pa_defer_event* PulseLoop::DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback,
                                    void* userdata) {
  PulseLoop* loop = LoopOf(api);
  auto* event = new pa_defer_event{loop, true, callback, userdata};
  loop->m_defers.push_back(event);
  loop->Changed();
  return event;
}

void PulseLoop::DeferEnable(pa_defer_event* event, int enabled) {
  const bool wasEnabled = event->enabled;
  event->enabled = enabled != 0;
  if (event->enabled && !wasEnabled) event->loop->Changed();
}

void PulseLoop::DeferFree(pa_defer_event* event) {
  event->dead = true;
  event->enabled = false;
  event->loop->m_dirty = true;
}

void PulseLoop::DeferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback) {
  event->destroy = callback;
}

void PulseLoop::Quit(pa_mainloop_api* api, int) {
  PulseLoop* loop = LoopOf(api);
  loop->m_quit = true;
  loop->Changed();
}
