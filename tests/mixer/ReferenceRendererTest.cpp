// The mixer's voices against the plain reference renderer, whichever copy of the loops runs:
// pitched down and up (the upsampled copy, every level, both kernels, the fast bus), played once
// and looping, 8 and 16 bits, mono and stereo, at several volumes and pans, from positions inside
// the voice, pulled in blocks of several sizes. The cases stay below full scale, where the
// limiter passes the mix unchanged (only Latency() frames later).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/mixer/PeakLimiter.h"
#include "tests/mixer/MixerFixture.h"
#include "tests/mixer/ReferenceRenderer.h"

namespace {

// Float sums (the 16-tap kernel, up to eight stages of the 249-tap filter) against double ones:
// the cases below differ by 1e-7 at most on either copy of the loops, a 16-bit step is 3e-5.
constexpr double kTolerance = 1e-6;
constexpr std::size_t kFrames = 3000;

struct ReferenceCase {
  std::string name;
  int bits;
  int channels;
  std::uint64_t length;  // frames of the voice
  std::uint32_t frequency;
  bool looping;
  std::int32_t volume;
  std::int32_t pan;
  std::uint64_t start;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

// Noise at 0.7 of full scale: every frequency present, nothing lines up by chance.
std::vector<std::uint8_t> Noise(std::size_t bytes, int bits, std::uint32_t seed) {
  std::vector<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < bytes; i += static_cast<std::size_t>(bits / 8)) {
    seed = seed * 1664525u + 1013904223u;
    const double x = 0.7 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
    if (bits == 8) {
      out[i] = static_cast<std::uint8_t>(std::lround(128.0 + 127.0 * x));
    } else {
      const auto v =
          static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(32767.0 * x)));
      out[i] = static_cast<std::uint8_t>(v & 0xFF);
      out[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  return out;
}

class ReferenceTest : public MixerFixture, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceTest, VoiceMatchesTheReferenceRenderer) {
  const ReferenceCase& c = GetParam();
  const SampleFormat format{c.channels, c.bits};
  const auto bytes = Noise(c.length * format.BytesPerFrame(), c.bits,
                           c.frequency + static_cast<std::uint32_t>(c.length));
  MixerVoice& voice = MakeVoice(bytes, format, 44100);
  voice.SetFrequency(c.frequency);
  voice.SetVolume(c.volume);
  voice.SetPan(c.pan);
  voice.SetPosition(c.start);
  voice.Play(c.looping);

  // In pulls of several sizes, so that positions are carried across blocks and pulls.
  std::vector<float> mixed;
  for (const std::size_t pull : {1000u, 37u, 256u, 511u, 1196u}) {
    const auto part = Render(pull);
    mixed.insert(mixed.end(), part.begin(), part.end());
  }
  ASSERT_EQ(mixed.size(), 2 * kFrames);

  // The mix as heard: from the frame at which the voice's start arrives.
  const std::size_t heard = kFrames - Latency();
  const auto expected = RenderReference(
      ReferenceVoice{bytes, format, c.frequency, c.looping, c.volume, c.pan, c.start}, 48000,
      kHighestFrequency, heard);
  double worst = 0.0;
  std::size_t worstAt = 0;
  double energy = 0.0, peak = 0.0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const double difference = std::abs(mixed[2 * Latency() + i] - expected[i]);
    if (difference > worst) {
      worst = difference;
      worstAt = i;
    }
    energy += expected[i] * expected[i];
    peak = std::max(peak, std::abs(expected[i]));
  }
  // Over the ceiling the limiter would rightly differ from the reference.
  ASSERT_LT(peak, PeakLimiter::kCeiling);
  std::ostringstream figure;
  figure << std::scientific << worst;
  RecordProperty("worst_difference", figure.str());
  EXPECT_LE(worst, kTolerance) << "at frame " << worstAt / 2 << (worstAt % 2 ? " right" : " left");
  // A case that renders silence on both sides would check nothing.
  EXPECT_GT(energy, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceTest,
    ::testing::Values(
        ReferenceCase{"FourTimesDown", 16, 1, 3001, 11025, false, -300, 0, 0},
        ReferenceCase{"TwiceDown8BitStereoLooping", 8, 2, 2000, 22050, true, -600, 2000, 1234},
        ReferenceCase{"SlightlyDownStereo", 16, 2, 3001, 44100, false, -300, -1500, 17},
        ReferenceCase{"UnpitchedLoopingFromTheMiddle", 16, 1, 777, 48000, true, 0, 0, 500},
        ReferenceCase{"UpAQuarter", 16, 1, 3001, 60000, true, -1200, 9954, 2000},
        ReferenceCase{"UpNearlyTwice8Bit", 8, 1, 3001, 91200, false, 0, -10000, 100},
        ReferenceCase{"UpExactlyTwiceStereo", 16, 2, 3001, 96000, true, -150, 700, 5},
        ReferenceCase{"JustPastTwiceFirstLevel", 16, 1, 3001, 96010, true, 0, 0, 0},
        ReferenceCase{"FourTimesUpStereoLoopingNearTheEnd", 16, 2, 4410, 176400, true, -600, 0,
                      4000},
        ReferenceCase{"UpFirstLevelEndsWhilePlaying", 16, 1, 3001, 120000, false, 0, 0, 2500},
        ReferenceCase{"PastFourTimesLooping", 16, 1, 3001, 200000, true, 0, 0, 0},
        ReferenceCase{"PastFourTimes8BitStereoPlayedOnce", 8, 2, 5001, 200000, false, -2000, 300,
                      1000},
        ReferenceCase{"JustBelowTheOutputRate", 16, 1, 3001, 47999, false, 0, 0, 0},
        ReferenceCase{"OutputRateFromTheMiddleLooping", 16, 2, 3001, 48000, true, -100, 100, 1500},
        ReferenceCase{"JustAboveTheOutputRateStereo", 16, 2, 3001, 48001, false, -300, 0, 0},
        ReferenceCase{"ExactlyTwiceTheOutputRate", 16, 1, 3001, 96000, false, 0, 0, 0},
        ReferenceCase{"ExactlyFourTimesLoopingOddLength", 16, 1, 3001, 192000, true, -300, 0, 0},
        ReferenceCase{"ExactlyFourTimesOffTheLevelsFrame", 16, 1, 3001, 192000, true, 0, 0, 3},
        ReferenceCase{"ExactlyEightTimesLoopingWhole", 16, 1, 3000, 384000, true, 0, 0, 8},
        ReferenceCase{"ExactlySixteenTimesStereoPlayedOnce", 16, 2, 9001, 768000, false, -600, 800,
                      16},
        ReferenceCase{"JustBelowTheKernelSwitchLooping", 16, 1, 6001, 135780, true, 0, 2000, 0},
        ReferenceCase{"JustAboveTheKernelSwitch", 16, 1, 6001, 135790, false, 0, -2000, 0},
        ReferenceCase{"O8CLooping", 16, 1, 20001, 714752, true, 0, 0, 0},
        ReferenceCase{"HighestFrequencyPlayedOnce8BitStereo", 8, 2, 60001, 7208960, false, -600, 0,
                      77},
        ReferenceCase{"HighestFrequencyLoopingShort", 16, 1, 3001, 7208960, true, 0, 0, 100},
        ReferenceCase{"LowestFrequency", 16, 1, 500, 100, true, 0, 0, 250},
        ReferenceCase{"LoopShorterThanTheKernel", 16, 1, 20, 30000, true, 0, -400, 3},
        ReferenceCase{"ShortLoopOnTheFirstLevel", 16, 1, 60, 150000, true, 0, 0, 59},
        ReferenceCase{"ShortStereo8BitOnTheSecondLevelPlayedOnce", 8, 2, 600, 190000, false, 0, 0,
                      0}),
    [](const auto& test) { return test.param.name; });

}  // namespace
