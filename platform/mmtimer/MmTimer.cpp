/*
 * Passes each timer call to whichever backend Backend() finds at that moment, so a timer's id
 * means something only to the backend that issued it.
 */
#include "platform/mmtimer/MmTimer.h"

#include <atomic>

#include "platform/mmtimer/ThreadTimerBackend.h"

namespace {

std::atomic<MmTimerBackend*> g_installedBackend{nullptr};

MmTimerBackend& Backend() {
  // Acquire pairs with the release store in SetMmTimerBackend: a thread that sees the pointer also
  // sees the object built behind it.
  if (MmTimerBackend* installed = g_installedBackend.load(std::memory_order_acquire))
    return *installed;
  static ThreadTimerBackend threadBackend;
  return threadBackend;
}

}  // namespace

void SetMmTimerBackend(MmTimerBackend* backend) {
  g_installedBackend.store(backend, std::memory_order_release);
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) { return Backend().GetDevCaps(caps, size); }

MMRESULT timeBeginPeriod(UINT period) { return Backend().BeginPeriod(period); }

MMRESULT timeEndPeriod(UINT period) { return Backend().EndPeriod(period); }

MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT event) {
  return Backend().SetEvent(delay, resolution, callback, user, event);
}

MMRESULT timeKillEvent(UINT id) { return Backend().KillEvent(id); }
