#include "app/core/PlaybackClock.h"

#include <mutex>

#include "app/core/DialogCore.h"

DialogCore* g_mainDialog = nullptr;

static_assert(sizeof(TIMECAPS) == 8);

void DialogCore::StartClock() {
  m_mmTimerId = 0;
  if (timeGetDevCaps(&m_timeCaps, sizeof(TIMECAPS)) != TIMERR_NOERROR) {
    m_timeCaps = TIMECAPS{0, 0};
    return;
  }
  if (m_timeCaps.wPeriodMin > kLargestMinPeriodMs) return;
  timeBeginPeriod(kTimerPeriodMs);
  m_mmTimerId =
      timeSetEvent(kTimerDelayMs, kTimerResolutionMs, &TimerProc, kTimerTag, kTimerEventKind);
}

void DialogCore::StopClock() {
  if (m_mmTimerId == 0) return;
  timeKillEvent(m_mmTimerId);
  m_mmTimerId = 0;
  timeEndPeriod(kTimerPeriodMs);
}

void CALLBACK TimerProc(UINT /*timerId*/, UINT /*message*/, DWORD_PTR user, DWORD_PTR /*reserved1*/,
                        DWORD_PTR /*reserved2*/) {
  if (user != kTimerTag) return;
  DialogCore& dialog = *g_mainDialog;
  const std::lock_guard guard(dialog.StateLock());
  dialog.RunTimerCall();
}
