#pragma once
// The multimedia timer on std::thread: one thread per timer, absolute deadlines on the steady
// clock.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mmtimer/MmTimer.h"

class ThreadTimerBackend final : public MmTimerBackend {
 public:
  static constexpr UINT kPeriodMin = 1;
  static constexpr UINT kPeriodMax = 1000000;

  ThreadTimerBackend();
  ThreadTimerBackend(const ThreadTimerBackend&) = delete;
  ThreadTimerBackend& operator=(const ThreadTimerBackend&) = delete;
  // Kills every timer still running (synchronously, except one whose callback is the caller).
  ~ThreadTimerBackend() override;

  MMRESULT GetDevCaps(TIMECAPS* caps, UINT size) override;
  MMRESULT BeginPeriod(UINT period) override;
  MMRESULT EndPeriod(UINT period) override;
  MMRESULT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                    UINT event) override;
  MMRESULT KillEvent(UINT id) override;

 private:
  struct Timer;
  void Run(Timer& timer);
  // A one-shot timer that has fired leaves the table by itself, as a self-killed one does.
  void RetireFired(Timer& timer);
  // Joins the threads of self-killed timers whose callbacks have returned.
  void ReapFinished();
  UINT NextFreeId();

  std::mutex m_mutex;  // guards everything below
  std::map<UINT, std::unique_ptr<Timer>> m_timers;
  std::vector<std::unique_ptr<Timer>> m_killedFromCallback;
  std::map<UINT, int> m_periodRequests;
  UINT m_lastId = 0;
};
