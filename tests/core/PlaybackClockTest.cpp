#include "app/core/PlaybackClock.h"
#include "tests/support/DialogCoreTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/DialogCore.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"

namespace {

// Records every timer call as text and answers as configured.
class RecordingTimerBackend final : public MmTimerBackend {
 public:
  MMRESULT capsResult = TIMERR_NOERROR;
  TIMECAPS caps{1, 1000000};
  MMRESULT timerId = 7;
  std::vector<std::string> calls;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;

  MMRESULT GetDevCaps(TIMECAPS* out, UINT size) override {
    calls.push_back("caps " + std::to_string(size));
    if (capsResult == TIMERR_NOERROR) *out = caps;
    return capsResult;
  }
  MMRESULT BeginPeriod(UINT period) override {
    calls.push_back("begin " + std::to_string(period));
    return TIMERR_NOERROR;
  }
  MMRESULT EndPeriod(UINT period) override {
    calls.push_back("end " + std::to_string(period));
    return TIMERR_NOERROR;
  }
  MMRESULT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK cb, DWORD_PTR userData,
                    UINT event) override {
    calls.push_back("set " + std::to_string(delay) + " " + std::to_string(resolution) + " " +
                    std::to_string(event));
    callback = cb;
    user = userData;
    return timerId;
  }
  MMRESULT KillEvent(UINT id) override {
    calls.push_back("kill " + std::to_string(id));
    return TIMERR_NOERROR;
  }
};

class PlaybackClockTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMmTimerBackend(&m_timer); }
  void TearDown() override { SetMmTimerBackend(nullptr); }

  RecordingTimerBackend m_timer;
};

using Calls = std::vector<std::string>;

TEST_F(PlaybackClockTest, StartsAPeriodicTimerAndStopsItWithTheMatchingPeriod) {
  DialogCore core;
  g_mainDialog = &core;
  core.StartClock();
  EXPECT_EQ(m_timer.calls, (Calls{"caps 8", "begin 16", "set 16 16 1"}));
  EXPECT_EQ(core.ClockTimerId(), 7u);
  EXPECT_EQ(core.TimeCaps().wPeriodMin, 1u);
  EXPECT_EQ(core.TimeCaps().wPeriodMax, 1000000u);
  EXPECT_EQ(m_timer.callback, &TimerProc);
  EXPECT_EQ(m_timer.user, kTimerTag);

  m_timer.calls.clear();
  core.StopClock();
  EXPECT_EQ(m_timer.calls, (Calls{"kill 7", "end 16"}));
  EXPECT_EQ(core.ClockTimerId(), 0u);
  m_timer.calls.clear();
  core.StopClock();
  EXPECT_TRUE(m_timer.calls.empty());
}

struct NoTimerCase {
  const char* label;
  MMRESULT capsResult;
  UINT minPeriod;
  MMRESULT timerId;
  Calls startCalls;
  TIMECAPS expectedCaps;
};
void PrintTo(const NoTimerCase& c, std::ostream* os) { *os << c.label; }

class NoTimerTest : public PlaybackClockTest, public ::testing::WithParamInterface<NoTimerCase> {};

TEST_P(NoTimerTest, LeavesTheIdAtZeroAndStoppingDoesNothing) {
  const NoTimerCase& c = GetParam();
  m_timer.capsResult = c.capsResult;
  m_timer.caps = {c.minPeriod, 1000};
  m_timer.timerId = c.timerId;
  DialogCore core;
  g_mainDialog = &core;
  DialogCoreTestAccess::ClockTimerId(core) = 99;  // whatever it held, starting clears it
  core.StartClock();
  EXPECT_EQ(m_timer.calls, c.startCalls);
  EXPECT_EQ(core.ClockTimerId(), 0u);
  EXPECT_EQ(core.TimeCaps().wPeriodMin, c.expectedCaps.wPeriodMin);
  EXPECT_EQ(core.TimeCaps().wPeriodMax, c.expectedCaps.wPeriodMax);
  m_timer.calls.clear();
  core.StopClock();
  EXPECT_TRUE(m_timer.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clock, NoTimerTest,
    ::testing::Values(
        NoTimerCase{"CapabilitiesFail", TIMERR_NOCANDO, 1, 7, {"caps 8"}, {0, 0}},
        NoTimerCase{"MinPeriodAbove16", TIMERR_NOERROR, 17, 7, {"caps 8"}, {17, 1000}},
        NoTimerCase{
            "MinPeriodHuge", TIMERR_NOERROR, 0x80000000u, 7, {"caps 8"}, {0x80000000u, 1000}},
        NoTimerCase{"TimerRefused",
                    TIMERR_NOERROR,
                    16,
                    0,
                    {"caps 8", "begin 16", "set 16 16 1"},
                    {16, 1000}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST_F(PlaybackClockTest, DestroyingTheCoreStopsARunningClock) {
  {
    DialogCore core;
    g_mainDialog = &core;
    core.StartClock();
    m_timer.calls.clear();
  }
  EXPECT_EQ(m_timer.calls, (Calls{"kill 7", "end 16"}));
}

class TimerProcTest : public PlaybackClockTest {
 protected:
  void SetUp() override {
    PlaybackClockTest::SetUp();
    FakeSoundDevice::Install();
    ASSERT_TRUE(m_core.InitSoundDevice(DummyWindow()));
    WriteBytes("voice.wav", MakeWave(64));
    ASSERT_TRUE(DialogCoreTestAccess::Sound(m_core).LoadVoice(0, "voice.wav", 0, 0));
    g_mainDialog = &m_core;
    DialogCoreTestAccess::Song(m_core) = "C";
    DialogCoreTestAccess::Sequencer(m_core).StartSong(DialogCoreTestAccess::Song(m_core).data());
  }
  void TearDown() override {
    FakeSoundDevice::Uninstall();
    PlaybackClockTest::TearDown();
  }

  int Plays() const {
    return dynamic_cast<FakeSoundBuffer*>(m_core.Sound().SlotBuffer(0))->PlayCount();
  }

  TempWorkingDirectory m_directory;
  DialogCore m_core;
};

TEST_F(TimerProcTest, CallsWithAnotherTagChangeNothing) {
  for (DWORD_PTR user : {DWORD_PTR{0}, kTimerTag + 1, ~kTimerTag}) {
    for (int i = 0; i < 5; ++i) TimerProc(1, 0, user, 0, 0);
  }
  EXPECT_EQ(m_core.Sequencer().m_accumulator, 0.0f);
  EXPECT_EQ(Plays(), 0);
}

TEST_F(TimerProcTest, EachCallIsOneTickThenOneFlush) {
  TimerProc(1, 0, kTimerTag, 0, 0);
  EXPECT_FLOAT_EQ(m_core.Sequencer().m_accumulator, 1.0f / 3.0f);
  TimerProc(1, 0, kTimerTag, 0, 0);
  EXPECT_EQ(Plays(), 0);
  // At tempo 100 the first tick falls on the third call, and its note is started in that call.
  TimerProc(1, 0, kTimerTag, 0, 0);
  EXPECT_EQ(Plays(), 1);
  EXPECT_EQ(m_core.Sound().QueueEntry(0), CSoundManager::kEmptyEntry);
}

}  // namespace
