#pragma once
// The event loop the PulseAudio client library runs on: one thread of its own polling the
// library's file descriptors, its timers and its deferred calls, with one lock that is held
// except while it polls, as the library's own threaded loop does.
//
// Why not the library's threaded loop: that one writes a byte into a wake-up pipe whenever any
// of its events changes, even when the change comes from its own thread in the middle of a
// dispatch, and reads the bytes back before the next poll. Each period of a stream (a request
// read, the samples written) makes four such writes, two reads and one more poll: half of the
// thread's system calls. Here only a change made by another thread wakes the loop, the one case
// where a poll may already be waiting on a set of descriptors that is no longer right.
#include <pulse/mainloop-api.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

class PulseLoop {
 public:
  // Null when the loop's wake-up descriptor cannot be made.
  static std::unique_ptr<PulseLoop> Create();
  // Stops the thread (when running) and frees every event left, calling its destroy callback.
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  pa_mainloop_api* Api() { return &m_api; }

  // Starts the loop's thread, under that name. False when it cannot be made.
  bool Start(const char* name);
  // Ends the loop's thread and waits for it; called without the lock, from another thread.
  void Stop();

  // The loop's lock, taken by other threads around every call into the library; not by the
  // loop's own thread, which holds it while it dispatches.
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  // Under the lock, from another thread: gives the lock up until Signal is called, then takes it
  // again.
  void Wait();
  // Under the lock: wakes every Wait.
  void Signal() { m_signal.notify_all(); }
  bool InThread() const { return std::this_thread::get_id() == m_threadId.load(); }

 private:
  PulseLoop() = default;

  void Run();
  // After a change of events: a poll another thread may be in is woken to look again.
  void Changed();
  void DispatchDefers();
  void DispatchTimes(std::int64_t now);
  void DispatchIo();
  // Events freed meanwhile, taken out (their destroy callbacks called) once no dispatch walks
  // the lists.
  void Collect();
  // Milliseconds until the next enabled time event (-1: none), 0 when a deferred call is due.
  int Timeout(std::int64_t now) const;

  static pa_io_event* IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                            pa_io_event_cb_t callback, void* userdata);
  static void IoEnable(pa_io_event* event, pa_io_event_flags_t events);
  static void IoFree(pa_io_event* event);
  static void IoSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback);
  static pa_time_event* TimeNew(pa_mainloop_api* api, const struct timeval* when,
                                pa_time_event_cb_t callback, void* userdata);
  static void TimeRestart(pa_time_event* event, const struct timeval* when);
  static void TimeFree(pa_time_event* event);
  static void TimeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback);
  static pa_defer_event* DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback,
                                  void* userdata);
  static void DeferEnable(pa_defer_event* event, int enabled);
  static void DeferFree(pa_defer_event* event);
  static void DeferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback);
  static void Quit(pa_mainloop_api* api, int retval);

  pa_mainloop_api m_api{};
  std::mutex m_mutex;
  std::condition_variable m_signal;
  std::thread m_thread;
  std::atomic<std::thread::id> m_threadId{};
  int m_wakeFd = -1;  // an eventfd
  // Under the lock.
  bool m_quit = false;
  bool m_dirty = false;  // some event was freed
  std::vector<pa_io_event*> m_io;
  std::vector<pa_time_event*> m_times;
  std::vector<pa_defer_event*> m_defers;
  std::vector<pollfd> m_pollfds;         // the wake-up descriptor, then one per io event
  std::vector<pa_io_event*> m_polledIo;  // the io event of each pollfd after the first
};
