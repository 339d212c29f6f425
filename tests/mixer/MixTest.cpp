// The mix of the mixer's voices: exact gains and pan law, pitch, ends, restarts, the limit at
// full scale. The mix is heard Latency() frames after it is made (RenderHeard).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/mixer/Gain.h"
#include "platform/mixer/PeakLimiter.h"
#include "platform/mixer/VoiceLevels.h"
#include "tests/mixer/MixerFixture.h"
#include "tests/mixer/Spectrum.h"

namespace {

constexpr float kHalf = 16384.0f / 32768.0f;

struct GainCase {
  std::string name;
  std::int32_t volume;
  std::int32_t pan;
  double left;
  double right;
};

class GainTest : public MixerFixture, public ::testing::WithParamInterface<GainCase> {};

// A voice at the output's own rate passes unresampled, so every frame is exactly
// sample x volume gain x pan gain.
TEST_P(GainTest, VolumeAndPanScaleEachSideExactly) {
  const GainCase& c = GetParam();
  MixerVoice& voice = MakeVoice(std::vector<std::int16_t>(4800, 16384), 1, 48000);
  voice.SetVolume(c.volume);
  voice.SetPan(c.pan);
  voice.Play(false);
  const auto out = RenderHeard(1000);
  const float volume = static_cast<float>(std::pow(10.0, c.volume / 2000.0));
  EXPECT_EQ(VolumeGain(c.volume), volume);
  const StereoGain pan = PanGains(c.pan);
  EXPECT_NEAR(pan.left, c.left, c.left * 1e-4);
  EXPECT_NEAR(pan.right, c.right, c.right * 1e-4);
  for (std::size_t i = 0; i < 1000; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], kHalf * (pan.left * volume)) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], kHalf * (pan.right * volume)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Law, GainTest,
                         ::testing::Values(GainCase{"Full", 0, 0, 1.0, 1.0},
                                           GainCase{"Minus6dB", -600, 0, 1.0, 1.0},
                                           GainCase{"Minus20dB", -2000, 0, 1.0, 1.0},
                                           GainCase{"PanRight20dB", 0, 2000, 0.1, 1.0},
                                           GainCase{"PanLeft6dB", -300, -600, 1.0, 0.501187},
                                           GainCase{"HardRight", 0, 10000, 1e-5, 1.0},
                                           GainCase{"HardLeft", 0, -10000, 1.0, 1e-5},
                                           GainCase{"SequencerPan63", -15, 9954, 1.05439e-5, 1.0}),
                         [](const auto& test) { return test.param.name; });

// Every value down to -32768, so 6 dB down: at full scale the limiter would take it to its ceiling.
TEST_F(MixerFixture, UnpitchedVoiceIsCopiedSampleForSample) {
  std::vector<std::int16_t> samples(960);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
  MixerVoice& voice = MakeVoice(samples, 1, 48000);
  voice.SetVolume(-600);
  voice.Play(false);
  const auto out = RenderHeard(960);
  const float gain = VolumeGain(-600);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(out[2 * i], static_cast<float>(samples[i]) / 32768.0f * gain) << i;
    ASSERT_EQ(out[2 * i + 1], out[2 * i]) << i;
  }
}

TEST_F(MixerFixture, StereoVoiceKeepsItsSidesApart) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 100; ++i) samples.insert(samples.end(), {8192, -16384});
  MixerVoice& voice = MakeVoice(samples, 2, 48000);
  voice.SetPan(-2000);  // right side down 20 dB
  voice.Play(false);
  const auto out = RenderHeard(100);
  for (std::size_t i = 0; i < 100; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], 0.25f);
    ASSERT_FLOAT_EQ(out[2 * i + 1], -0.5f * 0.1f);
  }
}

// 6 dB down, so that 0x00 (full scale) stays below the limiter's ceiling.
TEST_F(MixerFixture, EightBitSamplesAreUnsigned) {
  const std::uint8_t bytes[4] = {0x80, 0xC0, 0x40, 0x00};
  MixerVoice& voice = MakeVoice(bytes, SampleFormat{1, 8}, 48000);
  voice.SetVolume(-600);
  voice.Play(false);
  const auto out = RenderHeard(4);
  const float gain = VolumeGain(-600);
  EXPECT_EQ(Channel(out, 0), (std::vector<float>{0.0f, 0.5f * gain, -0.5f * gain, -1.0f * gain}));
}

TEST_F(MixerFixture, VoiceNeverGivenSamplesIsSilentAndStillMoves) {
  auto voice = MixerVoice::Create(m_mixer, SampleFormat{1, 16}, 1000, 24000);
  ASSERT_NE(voice, nullptr);
  voice->Play(false);
  EXPECT_EQ(Render(100), std::vector<float>(200, 0.0f));
  EXPECT_EQ(voice->GetStatus().frame, 50u);
}

TEST_F(MixerFixture, PlainVoiceStopsByItselfAtItsEndAndGoesBackToItsFirstFrame) {
  MixerVoice& voice = MakeVoice(std::vector<std::int16_t>(300, 16384), 1, 48000);
  voice.Play(false);
  const auto out = RenderHeard(512);
  for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(out[2 * i], kHalf) << i;
  for (std::size_t i = 300; i < 512; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  const MixerVoice::Status status = voice.GetStatus();
  EXPECT_FALSE(status.playing);
  EXPECT_EQ(status.frame, 0u);
  EXPECT_FALSE(m_mixer->AnyPlaying());
}

TEST_F(MixerFixture, LoopingVoiceWrapsToItsFirstFrame) {
  std::vector<std::int16_t> samples(100);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 100);
  MixerVoice& voice = MakeVoice(samples, 1, 48000);
  voice.Play(true);
  const auto out = RenderHeard(1000);
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(out[2 * i], static_cast<float>((i % 100) * 100) / 32768.0f) << i;
  EXPECT_TRUE(voice.GetStatus().looping);
  EXPECT_TRUE(m_mixer->AnyPlaying());
}

TEST_F(MixerFixture, StopKeepsThePositionAndSetPositionMovesIt) {
  std::vector<std::int16_t> samples(1000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 30);
  MixerVoice& voice = MakeVoice(samples, 1, 48000);
  voice.Play(false);
  Render(200);
  voice.Stop();
  Render(Latency());  // what was mixed before the stop, still on its way out
  EXPECT_EQ(Render(50), std::vector<float>(100, 0.0f));
  EXPECT_EQ(voice.GetStatus().frame, 200u);
  voice.Play(false);  // resumes where it stopped
  auto out = RenderHeard(10);
  EXPECT_EQ(out[0], static_cast<float>(200 * 30) / 32768.0f);
  voice.SetPosition(0);
  out = RenderHeard(10);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], 30.0f / 32768.0f);
}

// Where clipping used to cut the sum at full scale, the limiter brings the gain down so that the
// highest side meets the ceiling, the same gain on both sides.
TEST_F(MixerFixture, MixAboveFullScaleIsLimitedNotClipped) {
  MixerVoice& up1 = MakeVoice(std::vector<std::int16_t>(100, 30000), 1, 48000);
  MixerVoice& up2 = MakeVoice(std::vector<std::int16_t>(100, 30000), 1, 48000);
  MixerVoice& down = MakeVoice(std::vector<std::int16_t>(100, -32768), 1, 48000);
  MixerVoice& down2 = MakeVoice(std::vector<std::int16_t>(100, -32768), 1, 48000);
  up1.Play(false);
  up2.Play(false);
  up2.SetPan(-10000);  // right side of the second voice nearly silent
  down.SetPan(10000);
  down.Play(false);
  down2.SetPan(10000);
  down2.Play(false);
  const auto out = RenderHeard(100);
  const double up = 30000.0 / 32768.0;
  const double left = up + up - 2e-5;         // 1.83: over full scale
  const double right = up + up * 1e-5 - 2.0;  // -1.08: over it too, by less
  const double gain = PeakLimiter::kCeiling / left;
  for (std::size_t i = 0; i < 100; ++i) {
    ASSERT_NEAR(out[2 * i], left * gain, 1e-6) << i;  // at the ceiling
    ASSERT_NEAR(out[2 * i + 1], right * gain, 1e-6) << i;
    ASSERT_LE(std::abs(out[2 * i]), PeakLimiter::kCeiling) << i;
  }
}

TEST_F(MixerFixture, DestroyedVoiceLeavesTheMix) {
  auto voice = MixerVoice::Create(m_mixer, SampleFormat{1, 16}, 100, 48000);
  ASSERT_NE(voice, nullptr);
  const std::vector<std::int16_t> samples(100, 16384);
  voice->SetSamples(BytesOf(samples));
  voice->Play(true);
  EXPECT_EQ(RenderHeard(10)[0], kHalf);
  voice.reset();
  Render(Latency());  // what was mixed before, still on its way out
  EXPECT_EQ(Render(10), std::vector<float>(20, 0.0f));
  EXPECT_FALSE(m_mixer->AnyPlaying());
}

// The fast bus's filter works on one side for both while every voice on it is centred and mono;
// a voice panned hard left just before must still leave the right side silent while its tail
// runs through the filter.
TEST_F(MixerFixture, FastBusSidesStaySeparateAfterAPannedVoice) {
  MixerVoice& panned = MakeVoice(Sine(5000.0, 44100, 44100, 0.5), 1, 44100);
  panned.SetFrequency(96001);  // above the output rate: the fast bus
  panned.SetPan(-10000);       // the right side 100 dB down
  MixerVoice& centred = MakeVoice(std::vector<std::int16_t>(44100, 0), 1, 44100);
  centred.SetFrequency(96001);
  panned.Play(true);
  auto out = Render(1024);
  panned.Stop();
  centred.Play(true);
  const auto after = Render(1024);
  out.insert(out.end(), after.begin(), after.end());
  float tail = 0.0f, right = 0.0f;
  for (std::size_t i = 2048; i < 2048 + 2 * Latency() + 200; i += 2)
    tail = std::max(tail, std::abs(out[i]));
  for (std::size_t i = 1; i < out.size(); i += 2) right = std::max(right, std::abs(out[i]));
  EXPECT_GT(tail, 0.1);    // the left side's tail is there to leak
  EXPECT_LT(right, 1e-4);  // and the right side has none of it
}

// The mix is the sum of its voices at every frame, also on the fast bus while one voice's side
// is made from the other's (a single panned voice, or voices of the same gains) and as voices of
// other gains come and go: two panned voices mixed together, then one stopped, against each
// mixed alone.
TEST(FastBusSharedGains, TheMixIsTheSumOfItsVoicesAsVoicesOfOtherGainsComeAndGo) {
  const auto a = Sine(3000.0, 44100, 44100, 0.3);
  const auto b = Sine(4100.0, 44100, 44100, 0.3);
  struct Mix {
    std::shared_ptr<SoftwareMixer> mixer =
        std::make_shared<SoftwareMixer>(48000, kHighestFrequency);
    std::vector<std::unique_ptr<MixerVoice>> voices;
    MixerVoice& Add(const std::vector<std::int16_t>& samples, std::int32_t pan) {
      voices.push_back(MixerVoice::Create(mixer, SampleFormat{1, 16}, samples.size(), 44100));
      voices.back()->SetSamples(BytesOf(samples));
      voices.back()->SetFrequency(70000);
      voices.back()->SetPan(pan);
      voices.back()->SetVolume(-300);
      return *voices.back();
    }
    std::vector<float> Render(std::size_t frames) {
      std::vector<float> out(2 * frames);
      mixer->Mix(out);
      return out;
    }
  };
  Mix both, onlyA, onlyB;
  MixerVoice& bothA = both.Add(a, -2500);
  MixerVoice& bothB = both.Add(b, 4000);
  onlyA.Add(a, -2500).Play(true);
  MixerVoice& aloneB = onlyB.Add(b, 4000);
  bothA.Play(true);
  std::vector<float> together, apart;
  for (int step = 0; step < 12; ++step) {
    // B plays in the middle steps only: the shared gains give way and come back.
    if (step == 4) {
      bothB.Play(true);
      aloneB.Play(true);
    }
    if (step == 8) {
      bothB.Stop();
      aloneB.Stop();
    }
    const auto t = both.Render(300);
    const auto x = onlyA.Render(300);
    const auto y = onlyB.Render(300);
    together.insert(together.end(), t.begin(), t.end());
    for (std::size_t i = 0; i < x.size(); ++i) apart.push_back(x[i] + y[i]);
  }
  double worst = 0.0, loudest = 0.0;
  for (std::size_t i = 0; i < together.size(); ++i) {
    worst = std::max(worst, static_cast<double>(std::abs(together[i] - apart[i])));
    loudest = std::max(loudest, static_cast<double>(std::abs(apart[i])));
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_GT(loudest, 0.1);
}

struct PitchCase {
  std::uint32_t voiceRate;
  double voiceHz;
  std::uint32_t frequency;
};

class PitchTest : public MixerFixture, public ::testing::WithParamInterface<PitchCase> {};

// The voice sounds at its own pitch times frequency / its rate.
TEST_P(PitchTest, VoiceSoundsAtItsPitchTimesFrequencyOverRate) {
  const PitchCase& c = GetParam();
  MixerVoice& voice = MakeVoice(Sine(c.voiceHz, c.voiceRate, c.voiceRate * 3), 1, c.voiceRate);
  voice.SetFrequency(c.frequency);
  voice.Play(true);
  Render(4800);  // past the start
  const auto left = Channel(Render(24000), 0);
  const double expected = c.voiceHz * c.frequency / c.voiceRate;
  EXPECT_NEAR(ZeroCrossingFrequency(left, 48000), expected, expected * 1e-4);
  EXPECT_NEAR(ToneAmplitude(left, expected, 48000), 0.5, 0.01) << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PitchTest,
    ::testing::Values(PitchCase{44100, 262.96, 11168}, PitchCase{44100, 262.96, 44672},
                      PitchCase{44100, 262.96, 75136}, PitchCase{44100, 500.0, 200000},
                      PitchCase{22050, 440.0, 22050}, PitchCase{8000, 3000.0, 100},
                      PitchCase{8000, 1000.0, 96000}));

// A voice's filtered copies are made as it is first played at a frequency that reads them, each
// once, and the levels above the one read with it; nothing else is filtered at load.
TEST(VoiceLevelsTest, CopiesAreMadeOnlyForTheFrequenciesPlayed) {
  const auto samples = Sine(440.0, 44100, 30011);
  VoiceLevels levels(BytesOf(samples), SampleFormat{1, 16}, kHighestFrequency / 48000.0);
  EXPECT_EQ(levels.LevelCount(), 1);
  EXPECT_FALSE(levels.HasUpsampled());
  levels.Prepare(96000, 48000);  // the fast bus from the samples themselves
  EXPECT_EQ(levels.LevelCount(), 1);
  EXPECT_FALSE(levels.HasUpsampled());
  levels.Prepare(44672, 48000);  // below the output rate: the upsampled copy
  EXPECT_TRUE(levels.HasUpsampled());
  EXPECT_EQ(levels.LevelCount(), 1);
  levels.Prepare(714752, 48000);  // O8 C: level 3, and 1 and 2 on the way
  EXPECT_EQ(levels.LevelCount(), 4);
  levels.Prepare(192000, 48000);  // made already
  EXPECT_EQ(levels.LevelCount(), 4);
  levels.Prepare(kHighestFrequency, 48000);
  EXPECT_EQ(levels.LevelCount(), 8);
  // An odd length: every decimated level has its copy over several passes.
  EXPECT_EQ(levels.LoopPasses(1), 2);
  EXPECT_EQ(levels.LoopPasses(7), 128);
}

}  // namespace
