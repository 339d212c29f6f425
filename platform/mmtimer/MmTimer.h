#pragma once
// The Windows multimedia timer calls, on a thread per timer.
//
// A timer calls its callback in the standard five-argument form (uMsg, dw1 and dw2 are 0) from a
// thread of its own, at absolute deadlines on the steady clock so the period does not drift: the
// k-th call is due k periods after timeSetEvent. After an overrun one late call comes at once to
// catch up; deadlines that have passed beyond that one are dropped, not fired back to back.
// timeKillEvent is synchronous: when it returns, no call is running and none will follow. From the
// timer's own callback it only marks the timer killed; the thread ends after the callback returns.
//
// The five operations go through a replaceable backend so tests can record the calls.
//
// On Windows they are the system's own (winmm), with no backend between.
#include "platform/win32/WinTypes.h"

#if defined(_WIN32)
#include <mmsystem.h>
#else

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using MMRESULT = UINT;
using LPTIMECALLBACK = void(CALLBACK*)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                                       DWORD_PTR dw2);

inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr UINT TIME_ONESHOT = 0;
inline constexpr UINT TIME_PERIODIC = 1;
inline constexpr UINT TIME_CALLBACK_FUNCTION = 0;
inline constexpr UINT TIME_KILL_SYNCHRONOUS = 0x100;

// Capabilities of the thread-based timer: periods from 1 ms to 1000000 ms. size must be 8.
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// Counted requests for a timer resolution; an end without a matching begin is TIMERR_NOCANDO.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Returns the new timer's id (never 0), or 0 for a delay outside the capabilities or a null
// callback.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT event);
// TIMERR_NOERROR, or MMSYSERR_INVALPARAM for an id that names no live timer.
MMRESULT timeKillEvent(UINT id);

// The implementation behind the five calls above.
class MmTimerBackend {
 public:
  virtual ~MmTimerBackend() = default;
  virtual MMRESULT GetDevCaps(TIMECAPS* caps, UINT size) = 0;
  virtual MMRESULT BeginPeriod(UINT period) = 0;
  virtual MMRESULT EndPeriod(UINT period) = 0;
  virtual MMRESULT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                            UINT event) = 0;
  virtual MMRESULT KillEvent(UINT id) = 0;
};

// Routes the five calls to backend (not owned; it must outlive its use). Null restores the
// thread-based backend. Install it while no call is in flight.
void SetMmTimerBackend(MmTimerBackend* backend);
#endif
