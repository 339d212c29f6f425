// What a buffer's calls do to what is heard, on the offline device: volume and pan, the 8-bit
// format, the end of a buffer played once, looping, Stop and the position. (The mix itself is the
// mixer's, tested in tests/mixer.) What plays is heard Latency() frames after it is mixed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/mixer/Gain.h"
#include "tests/dsound/OfflineFixture.h"

namespace {

constexpr float kHalf = 16384.0f / 32768.0f;

struct GainCase {
  std::string name;
  LONG volume;
  LONG pan;
  double left;
  double right;
};

class BufferGainTest : public OfflineFixture, public ::testing::WithParamInterface<GainCase> {};

// A voice at the output's own rate passes unresampled, so every frame is exactly
// sample x volume gain x pan gain.
TEST_P(BufferGainTest, VolumeAndPanScaleEachSideExactly) {
  const GainCase& c = GetParam();
  IDirectSoundBuffer* buffer = MakeBuffer(std::vector<std::int16_t>(4800, 16384), 1, 48000);
  ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
  ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const auto out = RenderHeard(1000);
  const float volume = static_cast<float>(std::pow(10.0, c.volume / 2000.0));
  const StereoGain pan = PanGains(c.pan);
  EXPECT_NEAR(pan.left, c.left, c.left * 1e-4);
  EXPECT_NEAR(pan.right, c.right, c.right * 1e-4);
  for (std::size_t i = 0; i < 1000; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], kHalf * (pan.left * volume)) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], kHalf * (pan.right * volume)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, BufferGainTest,
                         ::testing::Values(GainCase{"Full", 0, 0, 1.0, 1.0},
                                           GainCase{"Minus6dB", -600, 0, 1.0, 1.0},
                                           GainCase{"Minus20dB", -2000, 0, 1.0, 1.0},
                                           GainCase{"PanRight20dB", 0, 2000, 0.1, 1.0},
                                           GainCase{"PanLeft6dB", -300, -600, 1.0, 0.501187},
                                           GainCase{"HardRight", 0, 10000, 1e-5, 1.0},
                                           GainCase{"HardLeft", 0, -10000, 1.0, 1e-5},
                                           GainCase{"SequencerPan63", -15, 9954, 1.05439e-5, 1.0}),
                         [](const auto& test) { return test.param.name; });

// 6 dB down, so that 0x00 (full scale) stays below the limiter's ceiling.
TEST_F(OfflineFixture, EightBitSamplesAreUnsigned) {
  const WAVEFORMATEX format = PcmFormat(1, 48000, 8);
  const DSBUFFERDESC desc = SecondaryDesc(format, 4);
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  LPVOID part1 = nullptr;
  DWORD bytes1 = 0;
  ASSERT_EQ(buffer->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
  const BYTE bytes[4] = {0x80, 0xC0, 0x40, 0x00};
  std::memcpy(part1, bytes, 4);
  ASSERT_EQ(buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);
  ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const auto out = RenderHeard(4);
  const float gain = VolumeGain(-600);
  EXPECT_EQ(Channel(out, 0), (std::vector<float>{0.0f, 0.5f * gain, -0.5f * gain, -1.0f * gain}));
  buffer->Release();
}

TEST_F(OfflineFixture, PlainVoiceStopsByItselfAtItsEnd) {
  IDirectSoundBuffer* buffer = MakeBuffer(std::vector<std::int16_t>(300, 16384), 1, 48000);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const auto out = RenderHeard(512);
  for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(out[2 * i], kHalf) << i;
  for (std::size_t i = 300; i < 512; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  DWORD status = 1;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  EXPECT_FALSE(m_offline.AnyPlaying());
}

TEST_F(OfflineFixture, LoopingVoiceWrapsToItsFirstFrame) {
  std::vector<std::int16_t> samples(100);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 100);
  IDirectSoundBuffer* buffer = MakeBuffer(samples, 1, 48000);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const auto out = RenderHeard(1000);
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(out[2 * i], static_cast<float>((i % 100) * 100) / 32768.0f) << i;
  EXPECT_TRUE(m_offline.AnyPlaying());
}

TEST_F(OfflineFixture, StopKeepsThePositionAndRewindRestartsAtTheFirstFrame) {
  std::vector<std::int16_t> samples(1000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 30);
  IDirectSoundBuffer* buffer = MakeBuffer(samples, 1, 48000);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  Render(200);
  ASSERT_EQ(buffer->Stop(), DS_OK);
  Render(Latency());  // what was mixed before the stop, still on its way out
  EXPECT_EQ(Render(50), std::vector<float>(100, 0.0f));
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);  // resumes where it stopped
  auto out = RenderHeard(10);
  EXPECT_EQ(out[0], static_cast<float>(200 * 30) / 32768.0f);
  ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
  out = RenderHeard(10);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], 30.0f / 32768.0f);
}

}  // namespace
