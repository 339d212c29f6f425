#include "platform/mmtimer/MmTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that only a broken timer makes a wait give up.
constexpr auto kPatience = 10s;

// What the callbacks of one test record; reached through the user-data argument, so a call with
// the wrong user data does not go unnoticed.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  bool argumentsAsExpected = true;
  UINT expectedId = 0;
  std::vector<Clock::time_point> starts;
  Clock::time_point sleepEnded;  // of the last call that slept

  std::chrono::milliseconds sleepInCall{0};
  int sleepOnCall = 0;  // the call (1-based) that sleeps; 0: every call
  std::atomic<bool> inCall{false};
  std::atomic<bool> finishedSleep{false};
  bool killSelf = false;
  MMRESULT selfKillResult = 0xFFFF;

  template <class Predicate>
  bool WaitFor(Predicate done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, [&] { return done(*this); });
  }
  int Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

void CALLBACK RecordCall(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2) {
  auto& recorder = *reinterpret_cast<Recorder*>(user);
  const auto start = Clock::now();
  int call = 0;
  {
    std::lock_guard lock(recorder.mutex);
    call = ++recorder.calls;
    recorder.starts.push_back(start);
    // The id is only known once timeSetEvent returned; an early first call may see 0 here.
    const bool idOk = recorder.expectedId == 0 || id == recorder.expectedId;
    if (!idOk || msg != 0 || dw1 != 0 || dw2 != 0) recorder.argumentsAsExpected = false;
  }
  if (recorder.sleepInCall > 0ms && (recorder.sleepOnCall == 0 || recorder.sleepOnCall == call)) {
    recorder.inCall = true;
    recorder.changed.notify_all();
    std::this_thread::sleep_for(recorder.sleepInCall);
    {
      std::lock_guard lock(recorder.mutex);
      recorder.sleepEnded = Clock::now();
    }
    recorder.finishedSleep = true;
  }
  if (recorder.killSelf) {
    const MMRESULT result = timeKillEvent(id);
    std::lock_guard lock(recorder.mutex);
    recorder.selfKillResult = result;
  }
  recorder.changed.notify_all();
}

TEST(MmTimerCaps, ReportsOneMillisecondToOneMillionWithSizeEight) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(sizeof caps, 8u);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(caps.wPeriodMax, 1000000u);
}

TEST(MmTimerCaps, RefusesWrongSizeOrNullStructure) {
  TIMECAPS caps{7, 7};
  EXPECT_EQ(timeGetDevCaps(&caps, 4), TIMERR_NOCANDO);
  EXPECT_EQ(timeGetDevCaps(&caps, 16), TIMERR_NOCANDO);
  EXPECT_EQ(caps.wPeriodMin, 7u);
  EXPECT_EQ(timeGetDevCaps(nullptr, 8), TIMERR_NOCANDO);
}

TEST(MmTimerPeriod, BeginAndEndAreCountedPerPeriod) {
  struct Step {
    bool begin;
    UINT period;
    MMRESULT expected;
  };
  const Step steps[] = {
      {false, 16, TIMERR_NOCANDO},  // nothing begun yet
      {true, 16, TIMERR_NOERROR},  {true, 16, TIMERR_NOERROR},
      {false, 16, TIMERR_NOERROR}, {false, 5, TIMERR_NOCANDO},   // a period never begun
      {false, 16, TIMERR_NOERROR}, {false, 16, TIMERR_NOCANDO},  // one end too many
      {true, 0, TIMERR_NOCANDO},   {true, 1000001, TIMERR_NOCANDO},
      {true, 1, TIMERR_NOERROR},   {false, 1, TIMERR_NOERROR},
  };
  int index = 0;
  for (const Step& step : steps) {
    const MMRESULT result = step.begin ? timeBeginPeriod(step.period) : timeEndPeriod(step.period);
    EXPECT_EQ(result, step.expected) << "step " << index;
    ++index;
  }
}

TEST(MmTimerSetEvent, RefusesBadArguments) {
  Recorder recorder;
  const auto user = reinterpret_cast<DWORD_PTR>(&recorder);
  struct Case {
    UINT delay;
    LPTIMECALLBACK callback;
    UINT event;
  };
  const Case cases[] = {
      {0, RecordCall, TIME_PERIODIC},
      {1000001, RecordCall, TIME_PERIODIC},
      {16, nullptr, TIME_PERIODIC},
      {16, RecordCall, TIME_PERIODIC | 0x10},  // an event-handle callback is not offered
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeSetEvent(c.delay, c.delay, c.callback, user, c.event), 0u)
        << "delay " << c.delay << " event " << c.event;
  }
  EXPECT_EQ(recorder.Calls(), 0);
}

TEST(MmTimerSetEvent, PeriodicCallsArriveWithTheUserData) {
  Recorder recorder;
  std::unique_lock lock(recorder.mutex);  // keeps early calls from reading expectedId half set
  const UINT id = timeSetEvent(2, 2, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder),
                               TIME_PERIODIC | TIME_KILL_SYNCHRONOUS);
  ASSERT_NE(id, 0u);
  recorder.expectedId = id;
  lock.unlock();

  EXPECT_TRUE(recorder.WaitFor([](Recorder& r) { return r.calls >= 5; }));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  std::lock_guard check(recorder.mutex);
  EXPECT_TRUE(recorder.argumentsAsExpected);
  for (std::size_t i = 1; i < recorder.starts.size(); ++i)
    EXPECT_LE(recorder.starts[i - 1], recorder.starts[i]);
}

TEST(MmTimerSetEvent, IdsAreNonZeroAndDistinctWhileLive) {
  Recorder recorder;
  std::vector<UINT> ids;
  for (int i = 0; i < 8; ++i) {
    const UINT id =
        timeSetEvent(1000, 1000, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    for (UINT other : ids) EXPECT_NE(id, other);
    ids.push_back(id);
  }
  for (UINT id : ids) EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

TEST(MmTimerSetEvent, OneShotFiresOnceAndThenRetires) {
  Recorder recorder;
  const UINT id =
      timeSetEvent(1, 1, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(recorder.WaitFor([](Recorder& r) { return r.calls >= 1; }));
  std::this_thread::sleep_for(30ms);  // room for any wrong second call
  EXPECT_EQ(recorder.Calls(), 1);
  // Once fired, the id names no timer any more.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MmTimerKill, UnknownOrAlreadyKilledIdFails) {
  EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeKillEvent(0xDEADBEEF), MMSYSERR_INVALPARAM);
  Recorder recorder;
  const UINT id =
      timeSetEvent(1000, 1000, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MmTimerKill, WaitsForARunningCallbackAndNoCallFollows) {
  Recorder recorder;
  recorder.sleepInCall = 80ms;
  recorder.sleepOnCall = 1;
  const UINT id =
      timeSetEvent(2, 2, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(recorder.WaitFor([](Recorder& r) { return r.inCall.load(); }));

  ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_TRUE(recorder.finishedSleep) << "kill returned while the callback was still running";
  const int callsAtKill = recorder.Calls();
  std::this_thread::sleep_for(20ms);  // ten periods
  EXPECT_EQ(recorder.Calls(), callsAtKill);
}

TEST(MmTimerKill, CutsALongWaitShort) {
  Recorder recorder;
  const UINT id = timeSetEvent(1000000, 1000000, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder),
                               TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Without a wake-up, this kill would wait for the thousand-second deadline.
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_EQ(recorder.Calls(), 0);
}

TEST(MmTimerKill, FromTheTimersOwnCallbackDoesNotDeadlock) {
  // The callback goes on after its own kill returns, and nothing says when it has left: the
  // recorder must outlive the test.
  static Recorder recorder;
  recorder.killSelf = true;
  const UINT id =
      timeSetEvent(1, 1, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(recorder.WaitFor([](Recorder& r) { return r.selfKillResult != 0xFFFF; }));
  std::this_thread::sleep_for(20ms);
  std::lock_guard lock(recorder.mutex);
  EXPECT_EQ(recorder.selfKillResult, TIMERR_NOERROR);
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MmTimerKill, ManyCreateKillCycles) {
  Recorder recorder;
  const auto user = reinterpret_cast<DWORD_PTR>(&recorder);
  for (int cycle = 0; cycle < 300; ++cycle) {
    const UINT kind = cycle % 3 == 0 ? TIME_ONESHOT : TIME_PERIODIC;
    const UINT id = timeSetEvent(1, 1, RecordCall, user, kind);
    ASSERT_NE(id, 0u) << "cycle " << cycle;
    if (cycle % 10 == 0) std::this_thread::sleep_for(2ms);  // let some calls happen
    const MMRESULT result = timeKillEvent(id);
    // A one-shot timer may already have fired and retired.
    if (kind == TIME_PERIODIC)
      EXPECT_EQ(result, TIMERR_NOERROR) << "cycle " << cycle;
    else
      EXPECT_TRUE(result == TIMERR_NOERROR || result == MMSYSERR_INVALPARAM);
  }
  const int calls = recorder.Calls();
  EXPECT_GT(calls, 0);
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(recorder.Calls(), calls) << "a killed timer went on calling";
}

TEST(MmTimerSchedule, AfterAnOverrunCatchesUpOnceInsteadOfBunching) {
  Recorder recorder;
  recorder.sleepInCall = 90ms;  // four and a half periods of 20 ms
  recorder.sleepOnCall = 1;
  const UINT id =
      timeSetEvent(20, 20, RecordCall, reinterpret_cast<DWORD_PTR>(&recorder), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(recorder.WaitFor([](Recorder& r) { return r.calls >= 4; }));
  ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);

  std::lock_guard lock(recorder.mutex);
  // When the long call really returned: a loaded machine oversleeps.
  const auto overrunEnd = recorder.sleepEnded;
  int soonAfter = 0;
  for (std::size_t i = 1; i < recorder.starts.size(); ++i)
    if (recorder.starts[i] < overrunEnd + 8ms) ++soonAfter;
  // One late call right away; the four missed deadlines are not fired back to back.
  EXPECT_LE(soonAfter, 2);
  EXPECT_GE(soonAfter, 1);
}

// Records the five calls instead of timing anything.
class RecordingBackend final : public MmTimerBackend {
 public:
  MMRESULT GetDevCaps(TIMECAPS* caps, UINT) override {
    caps->wPeriodMin = 42;
    caps->wPeriodMax = 43;
    return TIMERR_NOERROR;
  }
  MMRESULT BeginPeriod(UINT period) override {
    begun.push_back(period);
    return TIMERR_NOERROR;
  }
  MMRESULT EndPeriod(UINT period) override {
    ended.push_back(period);
    return TIMERR_NOERROR;
  }
  MMRESULT SetEvent(UINT delay, UINT, LPTIMECALLBACK, DWORD_PTR user, UINT event) override {
    lastDelay = delay;
    lastUser = user;
    lastEvent = event;
    return 77;
  }
  MMRESULT KillEvent(UINT id) override {
    killed.push_back(id);
    return TIMERR_NOERROR;
  }
  std::vector<UINT> begun, ended, killed;
  UINT lastDelay = 0, lastEvent = 0;
  DWORD_PTR lastUser = 0;
};

TEST(MmTimerBackendSwitch, InstalledBackendGetsTheCallsAndNullRestoresThreads) {
  RecordingBackend backend;
  SetMmTimerBackend(&backend);
  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 42u);
  EXPECT_EQ(timeBeginPeriod(16), TIMERR_NOERROR);
  EXPECT_EQ(timeSetEvent(16, 16, RecordCall, 0x5EED, TIME_PERIODIC), 77u);
  EXPECT_EQ(timeKillEvent(77), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(16), TIMERR_NOERROR);
  SetMmTimerBackend(nullptr);

  EXPECT_EQ(backend.begun, std::vector<UINT>{16});
  EXPECT_EQ(backend.ended, std::vector<UINT>{16});
  EXPECT_EQ(backend.killed, std::vector<UINT>{77});
  EXPECT_EQ(backend.lastDelay, 16u);
  EXPECT_EQ(backend.lastUser, 0x5EEDu);
  EXPECT_EQ(backend.lastEvent, TIME_PERIODIC);

  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeKillEvent(77), MMSYSERR_INVALPARAM);  // the recorder's id means nothing here
}

}  // namespace
