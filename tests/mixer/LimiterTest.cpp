// The peak limiter at the end of the mix: below its ceiling the mix passes exactly, only later
// by the look-ahead; above it the gain comes down ahead of the peak, smoothly, to exactly what
// the peak needs, the same on both sides, and recovers afterwards. Nothing leaves above the
// ceiling and nothing is clipped: a sine far over full scale comes out a sine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/mixer/PeakLimiter.h"
#include "tests/mixer/MixerFixture.h"
#include "tests/support/Purity.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kBlock = 256;

// Planar left and right through a limiter in blocks of the given sizes, taken in turn; the output
// interleaved, as long as the input.
std::vector<float> Limit(PeakLimiter& limiter, const std::vector<float>& left,
                         const std::vector<float>& right,
                         std::initializer_list<std::size_t> blocks = {kBlock}) {
  std::vector<float> out(2 * left.size());
  std::size_t done = 0;
  for (auto size = blocks.begin(); done < left.size(); ++size) {
    if (size == blocks.end()) size = blocks.begin();
    const std::size_t count = std::min(*size, left.size() - done);
    limiter.Process(left.data() + done, right.data() + done, count, out.data() + 2 * done);
    done += count;
  }
  return out;
}

std::vector<float> SineWave(double hz, double amplitude, std::size_t frames, double phase = 0.0) {
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
  }
  return out;
}

TEST(PeakLimiter, LooksTwoMillisecondsAhead) {
  EXPECT_EQ(PeakLimiter(48000, kBlock).LatencyFrames(), 96u);
  EXPECT_EQ(PeakLimiter(44100, kBlock).LatencyFrames(), 88u);
  EXPECT_LT(PeakLimiter::kCeiling, 32767.0f / 32768.0f);  // below a 16-bit file's full scale
}

// Everything up to the ceiling itself, in blocks of odd sizes: the very same samples, later by
// the look-ahead.
TEST(PeakLimiter, BelowTheCeilingTheMixPassesExactly) {
  PeakLimiter limiter(kRate, kBlock);
  std::vector<float> left(20000), right(20000);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < left.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    left[i] = PeakLimiter::kCeiling * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    right[i] = i % 997 == 0 ? -PeakLimiter::kCeiling : 0.5f * left[i];
  }
  const auto out = Limit(limiter, left, right, {256, 1, 77, 200});
  const std::size_t late = limiter.LatencyFrames();
  for (std::size_t i = 0; i < late; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  for (std::size_t i = late; i < left.size(); ++i) {
    ASSERT_EQ(out[2 * i], left[i - late]) << i;
    ASSERT_EQ(out[2 * i + 1], right[i - late]) << i;
  }
}

// A loud passage between quiet ones: nothing above the ceiling anywhere; the gain falls only
// within the look-ahead before the loud passage begins, at most a little per frame; it is what
// the loudest frame needs while the passage lasts; afterwards it recovers, to within 1 dB in
// 300 ms and to exactly one in two seconds.
TEST(PeakLimiter, GainComesDownAheadOfThePeakAndRecovers) {
  constexpr std::size_t kLoudFrom = 24000, kLoudTo = 33600, kFrames = 4 * 48000;
  const auto quiet = SineWave(440.0, 0.25, kFrames);
  std::vector<float> left = quiet, right = quiet;
  for (std::size_t i = kLoudFrom; i < kLoudTo; ++i) left[i] *= 16.0f;  // four times full scale
  PeakLimiter limiter(kRate, kBlock);
  const auto out = Limit(limiter, left, right);
  const std::size_t late = limiter.LatencyFrames();
  // The gain each frame left with, from the right side, which only the shared gain changes;
  // where that side is too small to tell, none (NaN).
  std::vector<double> gain(kFrames, std::nan(""));
  for (std::size_t i = 0; i + late < kFrames; ++i) {
    ASSERT_LE(std::abs(out[2 * (i + late)]), PeakLimiter::kCeiling) << i;
    ASSERT_LE(std::abs(out[2 * (i + late) + 1]), PeakLimiter::kCeiling) << i;
    if (std::abs(right[i]) > 0.05f) gain[i] = out[2 * (i + late) + 1] / right[i];
  }
  const auto known = [&](std::size_t i) { return !std::isnan(gain[i]); };
  const double needed = PeakLimiter::kCeiling / 4.0;
  for (std::size_t i = 0; i + late < kLoudFrom; ++i) {
    if (known(i)) {
      ASSERT_EQ(gain[i], 1.0) << "unity well before, " << i;
    }
  }
  for (std::size_t i = kLoudFrom - late; i < kLoudFrom; ++i) {
    if (known(i) && known(i - 1)) {
      ASSERT_LE(gain[i], gain[i - 1] + 1e-6) << "only down before the peak, " << i;
    }
  }
  for (std::size_t i = kLoudFrom + 200; i < kLoudTo; ++i) {
    if (known(i)) {
      ASSERT_NEAR(gain[i], needed, 2e-3) << i;
    }
  }
  for (std::size_t i = kLoudFrom - late + 1; i < kLoudTo; ++i) {
    if (known(i) && known(i - 1)) {
      ASSERT_LT(std::abs(gain[i] - gain[i - 1]), 0.03) << "smooth, " << i;
    }
  }
  // The first frame at or after `seconds` past the loud passage whose gain can be told.
  const auto at = [&](double seconds) {
    std::size_t i = kLoudTo + static_cast<std::size_t>(seconds * kRate);
    while (!known(i)) ++i;
    return gain[i];
  };
  EXPECT_LT(at(0.02), 0.7);                     // still recovering
  EXPECT_GT(20.0 * std::log10(at(0.3)), -1.0);  // within 1 dB
  EXPECT_EQ(at(2.0), 1.0);                      // exactly back
  for (std::size_t i = kLoudTo + 2 * kRate; i + late < kFrames; ++i)
    ASSERT_EQ(out[2 * (i + late)], left[i]) << i;
}

// Both sides share one gain: the image stays where it was.
TEST(PeakLimiter, BothSidesShareTheGain) {
  const auto left = SineWave(500.0, 3.0, 9600);
  const auto right = SineWave(500.0, 0.3, 9600);
  PeakLimiter limiter(kRate, kBlock);
  const auto out = Limit(limiter, left, right);
  const std::size_t late = limiter.LatencyFrames();
  for (std::size_t i = late + 4800; i < left.size(); ++i) {
    if (std::abs(right[i - late]) > 0.05f) {
      ASSERT_NEAR(out[2 * i] / left[i - late], out[2 * i + 1] / right[i - late], 1e-5) << i;
    }
  }
}

// Twice full scale: clipping would add odd harmonics 10 dB down; the limited sine has nothing
// but itself, 100 dB down, at the ceiling.
TEST(PeakLimiter, ASineFarAboveFullScaleComesOutASine) {
  const auto sine = SineWave(1000.0, 2.0, 48000);
  PeakLimiter limiter(kRate, kBlock);
  const auto out = Limit(limiter, sine, sine);
  std::vector<float> left(32768);
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = out[2 * (8000 + i)];
  const double wanted[] = {1000.0};
  const double unwantedDb = test_support::UnwantedDb(left, kRate, wanted);
  RecordProperty("unwanted_db", std::to_string(unwantedDb));
  EXPECT_LT(unwantedDb, -100.0);
  const float peak = *std::max_element(left.begin(), left.end());
  EXPECT_NEAR(peak, PeakLimiter::kCeiling, 1e-4);
  EXPECT_LE(peak, PeakLimiter::kCeiling);
}

// The same through the mixer: sixteen loud voices sum far over full scale; the output never
// passes the ceiling, and reaches it.
TEST_F(MixerFixture, SixteenLoudVoicesStayWithinTheCeiling) {
  const auto tone = Sine(523.25, 44100, 44100, 0.9);
  for (int i = 0; i < 16; ++i) {
    MixerVoice& voice = MakeVoice(tone, 1, 44100);
    voice.SetFrequency(30000 + 4000 * static_cast<std::uint32_t>(i));
    voice.SetPan((i - 8) * 500);
    voice.Play(true);
  }
  const auto out = Render(48000);
  float peak = 0.0f;
  for (const float s : out) peak = std::max(peak, std::abs(s));
  EXPECT_LE(peak, PeakLimiter::kCeiling);
  EXPECT_GT(peak, 0.9f * PeakLimiter::kCeiling);
}

}  // namespace
