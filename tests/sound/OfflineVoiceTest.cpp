// The manager against the real software device: voices it accepts really sound, once or looping.
#include <cmath>

#include "platform/dsound/OfflineDevice.h"
#include "sound/SoundManager.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::uint32_t kOutputRate = 48000;

class OfflineVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device.Install();
    ASSERT_TRUE(manager.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1})));
  }
  // Adds up the squares of two floats per frame, so silence gives exactly 0. Rendering also moves
  // playback on: 4800 frames at 48000 Hz are 100 ms of device time.
  double RenderEnergy(std::size_t frames) {
    std::vector<float> out(frames * 2);
    device.Render(out);
    double energy = 0;
    for (float sample : out) energy += double{sample} * sample;
    return energy;
  }

  // Declared before the manager, so it is destroyed after it.
  OfflineDevice device{kOutputRate};
  CSoundManager manager;
  TempDir dir;
};

TEST_F(OfflineVoiceTest, BuiltInVoicesAreAcceptedAndSound) {
  ASSERT_TRUE(manager.LoadVoice(0, "WAVE_PSG1", 0, 0));
  ASSERT_TRUE(manager.LoadVoice(1, "WAVE_NOISE1", 1, 0));
  manager.RequestPlay(1, 0, 0, 44100);
  manager.FlushRequests();
  EXPECT_TRUE(device.AnyPlaying());
  EXPECT_GT(RenderEnergy(4800), 1.0);
}

// Each frame is two bytes, and the sign flips from frame to frame: level 8000 gives 8000, -8000,
// 8000 and so on.
std::string Pcm16Voice(std::size_t frames, std::int16_t level) {
  std::string samples;
  for (std::size_t i = 0; i < frames; ++i) {
    samples += Le16(static_cast<std::uint16_t>(i % 2 == 0 ? level : -level));
  }
  return samples;
}

TEST_F(OfflineVoiceTest, AVoicePlaysOnceOrLoopsAsItWasLoaded) {
  const std::string path = dir.Write("short.wav", SimpleWave(Pcm16Voice(480, 8000)));
  ASSERT_TRUE(manager.LoadVoice(0, path, 0, 0));
  ASSERT_TRUE(manager.LoadVoice(1, path, 1, 1));
  // Played at the device's own rate, the 480 frames fill 480 output frames, whatever rate the
  // file's header gives.
  manager.RequestPlay(0, 0, 0, 48000);
  manager.FlushRequests();
  EXPECT_GT(RenderEnergy(4800), 0.0);
  EXPECT_FALSE(device.AnyPlaying());  // 10 ms of voice, 100 ms rendered: it ended by itself

  manager.RequestPlay(1, 0, 0, 48000);
  manager.FlushRequests();
  // Ten passes of the 480-frame voice; the result is dropped, as the call is there to move time
  // past the first end.
  RenderEnergy(4800);
  EXPECT_TRUE(device.AnyPlaying());
  EXPECT_GT(RenderEnergy(480), 0.0);
  manager.StopSlot(1);
  EXPECT_FALSE(device.AnyPlaying());
}

TEST_F(OfflineVoiceTest, ATruncatedVoiceFileKeepsItsWholeFrames) {
  // Declares a second of samples but holds 101 bytes of them.
  const std::string fmt = Chunk("fmt ", PcmFormat());
  // Pcm16Voice gives 100 bytes, which are 50 whole frames, and the "!" is half a sample left over.
  const std::string path =
      dir.Write("cut.wav", Riff(fmt + Chunk("data", 88200, Pcm16Voice(50, 8000) + "!")));
  ASSERT_TRUE(manager.LoadVoice(0, path, 0, 0));
  manager.RequestPlay(0, 0, 0, 48000);
  manager.FlushRequests();
  EXPECT_GT(RenderEnergy(480), 0.0);
  // 50 frames are over well within the 480 rendered; a voice of the declared 44100 frames would
  // still be playing.
  EXPECT_FALSE(device.AnyPlaying());
}

}  // namespace
