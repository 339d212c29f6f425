// The sound of WAVE_PSG1 as the program embeds it: pitch, timbre, wave shape and decay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/resources/Resources.h"
#include "tests/voices/SignalMeasures.h"
#include "tests/voices/WaveBytes.h"

namespace {

using namespace voicetest;

constexpr double kPeriod = 167.7;          // samples
constexpr std::size_t kTenPeriods = 1677;  // exactly ten periods
constexpr double kFundamental = kSampleRate / kPeriod;

class PulseTone : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HRSRC resource = FindResourceA(nullptr, "WAVE_PSG1", "WAVE");
    ASSERT_NE(resource, nullptr);
    const auto* bytes =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    samples = Samples(std::span(bytes, SizeofResource(nullptr, resource)));
  }
  static std::span<const std::int16_t> At(std::size_t start, std::size_t count) {
    return std::span<const std::int16_t>(samples).subspan(start, count);
  }
  // Peak level in dBFS of the period that starts `seconds` in.
  static double PeakLevelAt(double seconds) {
    const auto start = static_cast<std::size_t>(std::lround(seconds * kSampleRate));
    return Decibels(Peak(At(std::min(start, samples.size() - 168), 168)) / kFullScale);
  }
  static inline std::vector<std::int16_t> samples;
};

TEST_F(PulseTone, LastsTwoPointNineEightSeconds) {
  EXPECT_EQ(samples.size(), 131432u);
  EXPECT_NEAR(static_cast<double>(samples.size()) / kSampleRate, 2.980, 0.0005);
}

TEST_F(PulseTone, FundamentalIs262Point96HertzNineCentsAboveMiddleC) {
  // The strongest component near middle C over the first 100 periods, found to 0.005 Hz.
  const auto window = At(0, 16770);
  double best = 0.0;
  double bestFrequency = 0.0;
  for (double f = 258.0; f <= 268.0; f += 0.005) {
    const double a = Amplitude(window, f / kSampleRate, true);
    if (a > best) {
      best = a;
      bestFrequency = f;
    }
  }
  EXPECT_NEAR(bestFrequency, 262.96, 0.03);
  EXPECT_NEAR(kSampleRate / bestFrequency, kPeriod, 0.02);
  EXPECT_NEAR(1200.0 * std::log2(bestFrequency / 261.6256), 9.0, 0.5);
}

TEST_F(PulseTone, HarmonicLevelsOfAQuarterDutyPulseThroughTheResonance) {
  // Over exactly ten periods every harmonic falls on its own DFT bin.
  for (double seconds : {0.0, 1.0, 2.0}) {
    const auto window = At(static_cast<std::size_t>(seconds * kSampleRate), kTenPeriods);
    const double first = Amplitude(window, kFundamental / kSampleRate);
    auto relative = [&](int k) {
      return Decibels(Amplitude(window, k * kFundamental / kSampleRate) / first);
    };
    EXPECT_NEAR(relative(2), 2.4, 0.1) << seconds;
    EXPECT_NEAR(relative(3), -5.0, 0.1) << seconds;
    for (int k : {4, 8, 12, 16, 20, 40})
      EXPECT_LT(relative(k), -50.0) << "harmonic " << k << " at " << seconds;
    for (int k : {5, 6, 7, 9, 10, 11})
      EXPECT_GT(relative(k), -40.0) << "harmonic " << k << " at " << seconds;
  }
}

TEST_F(PulseTone, NothingAboveTheNyquistFoldsBackAndThereIsNoOffset) {
  // Halfway between the harmonics, where folded-back components would land, there is nothing
  // but rounding noise (100 periods with a Hann window, so the decay itself does not leak).
  const auto window = At(0, 16770);
  const double first = Amplitude(window, kFundamental / kSampleRate, true);
  for (double k : {0.5, 1.5, 2.5, 10.5, 40.5, 80.5}) {
    EXPECT_LT(Decibels(Amplitude(window, k * kFundamental / kSampleRate, true) / first), -60.0)
        << k;
  }
  double sum = 0.0;
  for (std::int16_t v : At(0, kTenPeriods)) sum += v;
  EXPECT_LT(std::fabs(sum / kTenPeriods), 0.001 * kFullScale);
}

TEST_F(PulseTone, LowForAQuarterOfEachPeriod) {
  const auto window = At(0, kTenPeriods);
  const double high = *std::max_element(window.begin(), window.end());
  const double low = *std::min_element(window.begin(), window.end());
  const double middle = (high + low) / 2.0;
  const auto lowSamples =
      std::count_if(window.begin(), window.end(), [&](std::int16_t v) { return v < middle; });
  EXPECT_NEAR(static_cast<double>(lowSamples) / 10.0, 42.0, 1.5);
}

TEST_F(PulseTone, EveryEdgeIsFollowedByADecayingOvershoot) {
  const auto period = At(0, 168);
  // No flat top anywhere: the wave never holds still for more than a few samples.
  int run = 0;
  int longestRun = 0;
  for (std::size_t i = 1; i < period.size(); ++i) {
    run = std::abs(period[i] - period[i - 1]) < 16 ? run + 1 : 0;
    longestRun = std::max(longestRun, run);
  }
  EXPECT_LT(longestRun, 6);

  // After the rising edge (the high state is the last three quarters of the period) the wave
  // overshoots and rings: the swings between its turning points shrink one after another.
  // A 7-sample average hides the fine ripple of the band limit next to each edge.
  const auto highState = At(44, 124 + 168);
  std::vector<double> smooth;
  for (std::size_t i = 3; i + 3 < highState.size(); ++i) {
    double sum = 0.0;
    for (std::size_t j = i - 3; j <= i + 3; ++j) sum += highState[j];
    smooth.push_back(sum / 7.0);
  }
  std::vector<double> turningPoints;
  for (std::size_t i = 1; i + 1 < smooth.size() && i < 124; ++i) {
    if ((smooth[i] - smooth[i - 1]) * (smooth[i + 1] - smooth[i]) < 0)
      turningPoints.push_back(smooth[i]);
  }
  ASSERT_GE(turningPoints.size(), 3u);
  std::vector<double> swings;
  for (std::size_t i = 1; i < turningPoints.size(); ++i)
    swings.push_back(std::fabs(turningPoints[i] - turningPoints[i - 1]));
  EXPECT_GT(swings[0], 0.25 * kFullScale);
  EXPECT_GT(swings[0], 1.5 * swings[1]);
  // Still ringing at the end of the high state: no flat top.
  EXPECT_GT(swings[1], 0.05 * kFullScale);
}

TEST_F(PulseTone, StartsAtFullScaleWithoutAttack) {
  EXPECT_EQ(Peak(At(0, 168)), kFullScale);
  EXPECT_GT(std::abs(static_cast<int>(samples[0])), 1000);
  for (int period = 1; period < 5; ++period) {
    EXPECT_GT(Decibels(Peak(At(static_cast<std::size_t>(period * kPeriod), 168)) / kFullScale),
              -0.25)
        << period;
  }
}

TEST_F(PulseTone, DecaysSmoothlyByAboutTenDecibelsPerSecond) {
  EXPECT_NEAR(PeakLevelAt(1.0), -10.6, 0.15);
  EXPECT_NEAR(PeakLevelAt(2.0), -20.6, 0.15);
  EXPECT_NEAR(Decibels(Peak(At(samples.size() - 168, 168)) / kFullScale), -28.0, 0.2);
  double previous = PeakLevelAt(0.0);
  for (int step = 1; step <= 29; ++step) {
    const double level = PeakLevelAt(step * 0.1);
    EXPECT_GT(previous - level, 0.6) << step;
    EXPECT_LT(previous - level, 1.2) << step;
    previous = level;
  }
}

TEST_F(PulseTone, EndsAbruptlyWithoutFadeOut) {
  const double last = Peak(At(samples.size() - 168, 168));
  const double before = Peak(At(samples.size() - 2 * 168, 168));
  EXPECT_NEAR(Decibels(last / before), 0.0, 0.2);
  const double lastTen = Rms(At(samples.size() - kTenPeriods, kTenPeriods));
  const double tenBefore = Rms(At(samples.size() - 2 * kTenPeriods, kTenPeriods));
  EXPECT_NEAR(Decibels(lastTen / tenBefore), -0.3, 0.2);
}

}  // namespace
