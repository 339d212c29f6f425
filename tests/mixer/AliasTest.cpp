// Band limitation: a sine voice pitched four times up or down leaves only its tone.
#include <gtest/gtest.h>

#include "tests/mixer/MixerFixture.h"
#include "tests/mixer/Spectrum.h"

namespace {

struct AliasCase {
  const char* name;
  std::uint32_t frequency;
  double expectedHz;
};

class AliasTest : public MixerFixture, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(AliasTest, AliasAndImagingProductsAreAtLeast70dBDown) {
  const AliasCase& c = GetParam();
  MixerVoice& voice = MakeVoice(Sine(1000.0, 44100, 44100 * 4, 0.9), 1, 44100);
  voice.SetFrequency(c.frequency);
  voice.Play(true);
  Render(2400);
  const auto left = Channel(Render(32768), 0);
  EXPECT_NEAR(ToneAmplitude(left, c.expectedHz, 48000), 0.9, 0.02);
  const double unwantedDb = UnwantedToToneDb(left, c.expectedHz, 48000, 60.0);
  RecordProperty("unwanted_db", std::to_string(unwantedDb));
  EXPECT_LT(unwantedDb, -70.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    FourTimes, AliasTest,
    ::testing::Values(AliasCase{"Up", 176400, 4000.0}, AliasCase{"Down", 11025, 250.0},
                      AliasCase{"HighestFrequency", 200000, 1000.0 * 200000 / 44100},
                      AliasCase{"Unpitched", 44100, 1000.0}),
    [](const auto& test) { return std::string(test.param.name); });

// A buffer full of content near its own Nyquist, pitched up: nothing may fold back below the
// output's Nyquist frequency.
TEST_F(MixerFixture, PitchedUpHighToneDoesNotFoldBack) {
  // 15 kHz at 44100, played at 176400: 60 kHz, above the output's 24 kHz, so it must vanish.
  MixerVoice& voice = MakeVoice(Sine(15000.0, 44100, 44100 * 2, 0.9), 1, 44100);
  voice.SetFrequency(176400);
  voice.Play(false);
  Render(2400);
  const auto left = Channel(Render(16384), 0);
  double power = 0.0;
  for (const float s : left) power += static_cast<double>(s) * s;
  const double rms = std::sqrt(power / static_cast<double>(left.size()));
  EXPECT_LT(20.0 * std::log10(rms / (0.9 / std::sqrt(2.0))), -70.0);
}

}  // namespace

namespace {

// A seamless loop (a whole number of cycles) pitched up past twice the output rate is read from
// the decimated levels; its seam must stay as clean as the rest.
TEST_F(MixerFixture, LoopSeamOfAPitchedUpVoiceIsClean) {
  MixerVoice& voice = MakeVoice(Sine(1000.0, 44100, 4410, 0.9), 1, 44100);  // 100 cycles
  voice.SetFrequency(176400);
  voice.Play(true);
  Render(2400);
  const auto left = Channel(Render(32768), 0);  // about 27 passes over the seam
  EXPECT_NEAR(ToneAmplitude(left, 4000.0, 48000), 0.9, 0.02);
  EXPECT_LT(UnwantedToToneDb(left, 4000.0, 48000, 60.0), -70.0);
}

}  // namespace
