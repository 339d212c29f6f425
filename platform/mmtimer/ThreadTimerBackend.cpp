#include "platform/mmtimer/ThreadTimerBackend.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How late the kernel may wake the thread to group its wake-up with others (a thread's timer
// slack). A wake-up lands some tens of microseconds after its deadline, well inside the
// millisecond a call may be late; the thread sleeps all the way, so an idle program costs
// nothing between calls (a spin before each deadline cost about 2 % of a core).
constexpr unsigned long kTimerSlackNs = 50'000;

constexpr UINT kKnownEventFlags = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;

// The system's multimedia timer calls at a time-critical priority. A real-time policy, where the
// process may have one, keeps a busy machine from delaying the calls; otherwise they run at the
// ordinary priority.
void RaisePriority() {
  // Named, so that top -H and the CPU benchmark can tell the timer's cost from the others'.
  pthread_setname_np(pthread_self(), "OrvelTimer");
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0);
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (param.sched_priority >= 0) pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

struct ThreadTimerBackend::Timer {
  UINT id = 0;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
  Clock::time_point created;  // deadlines are created + k * period
  Clock::duration period{};
  bool periodic = false;

  std::mutex mutex;  // pairs with wake so a kill cuts a sleep short
  std::condition_variable wake;
  std::atomic<bool> killed{false};
  std::atomic<bool> finished{false};
  std::thread thread;
};

ThreadTimerBackend::ThreadTimerBackend() = default;

ThreadTimerBackend::~ThreadTimerBackend() {
  std::vector<std::unique_ptr<Timer>> all;
  {
    std::lock_guard lock(m_mutex);
    for (auto& [id, timer] : m_timers) all.push_back(std::move(timer));
    m_timers.clear();
    for (auto& timer : m_killedFromCallback) all.push_back(std::move(timer));
    m_killedFromCallback.clear();
  }
  for (auto& timer : all) {
    {
      std::lock_guard lock(timer->mutex);
      timer->killed = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id()) {
      // Process exit from inside a callback: the thread cannot wait for itself.
      timer->thread.detach();
      static_cast<void>(timer.release());
    } else {
      timer->thread.join();
    }
  }
}

MMRESULT ThreadTimerBackend::GetDevCaps(TIMECAPS* caps, UINT size) {
  if (caps == nullptr || size != sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kPeriodMin;
  caps->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

MMRESULT ThreadTimerBackend::BeginPeriod(UINT period) {
  if (period < kPeriodMin || period > kPeriodMax) return TIMERR_NOCANDO;
  std::lock_guard lock(m_mutex);
  ++m_periodRequests[period];
  return TIMERR_NOERROR;
}

MMRESULT ThreadTimerBackend::EndPeriod(UINT period) {
  std::lock_guard lock(m_mutex);
  auto request = m_periodRequests.find(period);
  if (request == m_periodRequests.end()) return TIMERR_NOCANDO;
  if (--request->second == 0) m_periodRequests.erase(request);
  return TIMERR_NOERROR;
}

MMRESULT ThreadTimerBackend::SetEvent(UINT delay, UINT /*resolution*/, LPTIMECALLBACK callback,
                                      DWORD_PTR user, UINT event) {
  if (delay < kPeriodMin || delay > kPeriodMax || callback == nullptr) return 0;
  if ((event & ~kKnownEventFlags) != 0) return 0;  // only function callbacks are offered
  ReapFinished();

  auto timer = std::make_unique<Timer>();
  timer->created = Clock::now();
  timer->callback = callback;
  timer->user = user;
  timer->period = std::chrono::milliseconds(delay);
  timer->periodic = (event & TIME_PERIODIC) != 0;

  std::lock_guard lock(m_mutex);
  timer->id = NextFreeId();
  Timer& started = *timer;
  // The lock is held until the thread object is stored, so a callback that kills its own timer
  // finds it complete.
  started.thread = std::thread([this, &started] { Run(started); });
  m_timers.emplace(started.id, std::move(timer));
  return started.id;
}

MMRESULT ThreadTimerBackend::KillEvent(UINT id) {
  std::unique_ptr<Timer> timer;
  {
    std::lock_guard lock(m_mutex);
    auto found = m_timers.find(id);
    if (found == m_timers.end()) return MMSYSERR_INVALPARAM;
    timer = std::move(found->second);
    m_timers.erase(found);
    {
      std::lock_guard timerLock(timer->mutex);
      timer->killed = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id()) {
      // Called from the timer's own callback: no further call follows; the thread is joined later.
      m_killedFromCallback.push_back(std::move(timer));
      return TIMERR_NOERROR;
    }
  }
  timer->thread.join();
  ReapFinished();
  return TIMERR_NOERROR;
}

void ThreadTimerBackend::RetireFired(Timer& timer) {
  std::lock_guard lock(m_mutex);
  auto found = m_timers.find(timer.id);
  if (found == m_timers.end() || found->second.get() != &timer) return;  // killed meanwhile
  timer.killed = true;
  m_killedFromCallback.push_back(std::move(found->second));
  m_timers.erase(found);
}

void ThreadTimerBackend::ReapFinished() {
  std::vector<std::unique_ptr<Timer>> done;
  {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_killedFromCallback, [&done](std::unique_ptr<Timer>& timer) {
      if (!timer->finished) return false;
      done.push_back(std::move(timer));
      return true;
    });
  }
  for (auto& timer : done) timer->thread.join();
}

UINT ThreadTimerBackend::NextFreeId() {
  // Ids count up and wrap, skipping 0 (the failure value) and ids still in use.
  do {
    ++m_lastId;
  } while (m_lastId == 0 || m_timers.contains(m_lastId));
  return m_lastId;
}

void ThreadTimerBackend::Run(Timer& timer) {
  RaisePriority();
  auto deadline = timer.created + timer.period;
  std::unique_lock lock(timer.mutex);
  for (;;) {
    // An absolute deadline on the steady clock: a late wake-up does not shift the grid.
    if (timer.wake.wait_until(lock, deadline, [&timer] { return timer.killed.load(); })) break;
    lock.unlock();
    timer.callback(timer.id, 0, timer.user, 0, 0);
    if (!timer.periodic) {
      RetireFired(timer);
      lock.lock();
      break;
    }
    lock.lock();
    if (timer.killed) break;

    // Deadlines stay on the grid start + k * period. After an overrun the next call comes at once
    // (one late call to catch up), and any further deadlines that have already passed are dropped
    // rather than fired back to back.
    deadline += timer.period;
    const auto now = Clock::now();
    if (now - deadline >= timer.period)
      deadline += ((now - deadline) / timer.period) * timer.period;
  }
  timer.finished = true;
}
