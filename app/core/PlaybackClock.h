#pragma once
// The playback clock's fixed values: a periodic 16 ms multimedia timer with a 16 ms system period.
#include "platform/mmtimer/MmTimer.h"
#include "platform/win32/WinTypes.h"

inline constexpr UINT kTimerDelayMs = 16;
inline constexpr UINT kTimerResolutionMs = 16;
inline constexpr UINT kTimerPeriodMs =
    16;  // asked of timeBeginPeriod and given back to timeEndPeriod
inline constexpr UINT kLargestMinPeriodMs =
    16;  // a system whose timer cannot go this fine gets no clock
// Passed as the timer's user data and checked in TimerProc, so only our own timer drives the song.
inline constexpr DWORD_PTR kTimerTag = 0x4F52564Cu;  // "ORVL"
#if defined(_WIN32)
// Periodic, and killed synchronously: without the flag the system's timeKillEvent returns while
// a TimerProc call may still run, which then uses the dialog after it is gone.
inline constexpr UINT kTimerEventKind = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;
#else
// Our timer's kill always waits for a running call, so the periodic kind alone is asked for.
inline constexpr UINT kTimerEventKind = TIME_PERIODIC;
#endif
