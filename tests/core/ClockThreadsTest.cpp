// The timer thread's ticks against the UI thread's changes, on the real thread-based timer.
// Run under ThreadSanitizer (label "threads").
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "app/core/DialogCore.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"
#include "tests/support/DialogCoreTestAccess.h"

namespace {

using namespace std::chrono_literals;

class ClockThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSoundDevice::Install();
    for (int c = 0; c < 4; ++c) WriteBytes("v" + std::to_string(c) + ".wav", MakeWave(256));
    WriteBytes("Orvel.ini",
               "[STATUS]\r\nTOTAL_CH=4\r\n[VOICE0]\r\n00=v0.wav\r\n"
               "[VOICE1]\r\n00=v1.wav\r\n[VOICE2]\r\n00=v2.wav\r\n"
               "[VOICE3]\r\n00=v3.wav\r\n");
    g_mainDialog = &m_core;
  }
  void TearDown() override {
    m_core.StopClock();
    FakeSoundDevice::Uninstall();
  }

  int TotalPlays() const {
    int plays = 0;
    for (int slot = 0; slot < 4; ++slot) {
      auto* buffer = dynamic_cast<FakeSoundBuffer*>(m_core.Sound().SlotBuffer(slot));
      if (buffer != nullptr) plays += buffer->PlayCount();
    }
    return plays;
  }

  TempWorkingDirectory m_directory;
  DialogCore m_core;
};

// Start-up order: the clock first, then the device and the settings while ticks already run;
// then Play, Stop and Clear as the UI thread does them, with the song text changing under the
// lock each time.
TEST_F(ClockThreadsTest, StartSongAndSongChangesWhileTheClockTicks) {
  m_core.StartClock();
  ASSERT_NE(m_core.ClockTimerId(), 0u);
  ASSERT_TRUE(m_core.InitSoundDevice(DummyWindow()));
  m_core.BuildReferenceAndLoadSettings();
  ASSERT_NE(m_core.Sound().SlotBuffer(3), nullptr);

  const char* songs[] = {"T300 L16 [CDEFGAB]0:T300 L16 [EG]0:L16 [C]0:[R C]0",
                         "T250 L32 [C<C>]0:L32[D]0", ""};
  for (int round = 0; round < 30; ++round) {
    {
      const std::lock_guard guard(m_core.StateLock());
      DialogCoreTestAccess::Song(m_core) = songs[round % 3];
      DialogCoreTestAccess::Sequencer(m_core).StartSong(DialogCoreTestAccess::Song(m_core).data());
    }
    std::this_thread::sleep_for(round % 5 == 0 ? 40ms : 10ms);
    if (round % 4 == 3) {
      DialogCoreTestAccess::Sequencer(m_core).m_playing = false;  // Stop
      const std::lock_guard guard(m_core.StateLock());
      DialogCoreTestAccess::Song(m_core).clear();  // Clear
    }
  }
  {
    const std::lock_guard guard(m_core.StateLock());
    DialogCoreTestAccess::Song(m_core) = songs[0];
    DialogCoreTestAccess::Sequencer(m_core).StartSong(DialogCoreTestAccess::Song(m_core).data());
  }
  std::this_thread::sleep_for(200ms);
  DialogCoreTestAccess::Sequencer(m_core).m_playing = false;
  m_core.StopClock();
  EXPECT_EQ(m_core.ClockTimerId(), 0u);
  EXPECT_GT(TotalPlays(), 0);
}

// Playing from places, a selection in a loop, mute and solo and the status position, from the UI
// thread while the real clock ticks.
TEST_F(ClockThreadsTest, PlayFromPlacesAndMuteWhileTheClockTicks) {
  m_core.StartClock();
  ASSERT_NE(m_core.ClockTimerId(), 0u);
  ASSERT_TRUE(m_core.InitSoundDevice(DummyWindow()));
  m_core.BuildReferenceAndLoadSettings();
  const std::string song = "T300 L16 CDEFGAB CDEFGAB:T300 L16 [EG]8:L16 [C]0:[R C]0";
  std::int64_t lastPosition = 0;
  for (int round = 0; round < 30; ++round) {
    const auto offset = static_cast<std::int32_t>(round % 12);
    PlayRegionStart start;
    if (round % 3 == 0) {
      start =
          m_core.PlaySelection(ControlTexts{ByteString(song), std::nullopt}, offset, offset + 3);
    } else if (round % 3 == 1) {
      start = m_core.PlayFromCursor(ControlTexts{ByteString(song), std::nullopt}, offset + 20);
    } else {
      start = m_core.PlayFromLine(ControlTexts{std::nullopt, std::nullopt}, offset);
    }
    EXPECT_TRUE(start.found) << round;
    m_core.ToggleMute(round % 4);
    m_core.ToggleSolo((round + 1) % 4);
    std::this_thread::sleep_for(round % 5 == 0 ? 40ms : 10ms);
    const DialogCore::PlaybackPosition position = m_core.ReadPlaybackPosition();
    EXPECT_GE(position.positionCall, start.startCall - 1) << round;
    lastPosition = position.positionCall;
    if (round % 4 == 3) m_core.Stop();
  }
  m_core.StopClock();
  EXPECT_GT(lastPosition, 0);
  EXPECT_GT(TotalPlays(), 0);
}

TEST_F(ClockThreadsTest, NoCallFollowsStoppingTheClock) {
  m_core.StartClock();
  ASSERT_TRUE(m_core.InitSoundDevice(DummyWindow()));
  m_core.BuildReferenceAndLoadSettings();
  {
    const std::lock_guard guard(m_core.StateLock());
    DialogCoreTestAccess::Song(m_core) = "T300 L16 [C]0";
    DialogCoreTestAccess::Sequencer(m_core).StartSong(DialogCoreTestAccess::Song(m_core).data());
  }
  std::this_thread::sleep_for(150ms);
  m_core.StopClock();
  const int plays = TotalPlays();
  EXPECT_GT(plays, 0);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(TotalPlays(), plays);
}

}  // namespace
