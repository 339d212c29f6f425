// How clean the resampling is, probe by probe, against its limits: for content up to 0.9 of the
// lower Nyquist frequency (the voice's played rate's or the output's, whichever is lower), images
// and aliases together at least 80 dB below it and the level within 0.1 dB; content above the
// lower Nyquist frequency gone, 80 dB down, with nothing folded back. Sines near the top of a
// voice's band, where a kernel whose transition sat on the Nyquist frequency let images through,
// at every kind of ratio the mixer handles (down and up, the upsampled copy, the fast bus, every
// level, up to the highest frequency); and the built-in pulse voice, whose harmonics reach its
// Nyquist frequency, at O1 C to O8 C, everything that is not a harmonic counted as unwanted.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "platform/resources/Resources.h"
#include "tests/mixer/MixerFixture.h"
#include "tests/mixer/Spectrum.h"
#include "tests/support/BuiltInVoice.h"
#include "tests/support/Purity.h"

namespace {

constexpr std::uint32_t kOutputRate = 48000;
constexpr std::uint32_t kVoiceRate = 44100;
constexpr double kAmplitude = 0.5;
// Two seconds of the voice, in which each probe's sine makes a whole number of cycles, so that it
// loops without a seam and can be played as long as a measurement needs at any rate.
constexpr std::size_t kLoopFrames = 2 * kVoiceRate;

struct ProbeCase {
  double ofNyquist;      // the sine's frequency over the voice's Nyquist frequency
  std::uint32_t played;  // frames of the voice per second
};

std::string Name(const ProbeCase& c) {
  std::ostringstream name;
  name << "Sine" << static_cast<int>(std::lround(c.ofNyquist * 100)) << "PercentAt" << c.played;
  return name.str();
}

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << Name(c); }

class ProbeTest : public MixerFixture, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, ImagesAndAliasesStayFarBelowAndThePassBandIsFlat) {
  const ProbeCase& c = GetParam();
  const double voiceHz = c.ofNyquist * kVoiceRate / 2.0;
  MixerVoice& voice = MakeVoice(Sine(voiceHz, kVoiceRate, kLoopFrames, kAmplitude), 1, kVoiceRate);
  voice.SetFrequency(c.played);
  voice.Play(true);
  Render(4800);  // past the start
  const auto left = Channel(Render(32768), 0);

  const double heardHz = voiceHz * c.played / kVoiceRate;
  const double lowerNyquist = std::min(c.played, kOutputRate) / 2.0;
  if (heardHz <= 0.9 * lowerNyquist) {
    const double wanted[] = {heardHz};
    const double unwantedDb = test_support::UnwantedDb(left, kOutputRate, wanted);
    const double levelDb =
        20.0 * std::log10(ToneAmplitude(left, heardHz, kOutputRate) / (kAmplitude * 32767 / 32768));
    RecordProperty("unwanted_db", std::to_string(unwantedDb));
    RecordProperty("level_db", std::to_string(levelDb));
    EXPECT_LT(unwantedDb, -80.0) << heardHz << " Hz";
    EXPECT_NEAR(levelDb, 0.0, 0.1) << heardHz << " Hz";
  } else if (heardHz >= lowerNyquist) {
    // Above what the output can carry: it must vanish, not come back folded below it.
    double power = 0.0;
    for (const float s : left) power += static_cast<double>(s) * s;
    const double leftDb =
        10.0 * std::log10(power / static_cast<double>(left.size()) / (kAmplitude * kAmplitude / 2));
    RecordProperty("left_db", std::to_string(leftDb));
    EXPECT_LT(leftDb, -80.0) << heardHz << " Hz";
  }
}

std::vector<ProbeCase> ProbeCases() {
  // From an eighth of the output rate up to the highest frequency: the upsampled copy (down to
  // just below the output rate, and the copy at it), the fast bus from just above it, each
  // level, either side of where kernel 1 gives way to kernel 0, and K28 O8 B+.
  const std::uint32_t rates[] = {6000,   12000,  24000,   43200,   47999,   48000,  48001,
                                 52800,  67000,  69000,   96000,   96001,   144000, 190000,
                                 384000, 768000, 1536000, 3072000, 4000000, 7208960};
  std::vector<ProbeCase> cases;
  for (const double ofNyquist : {0.5, 0.85, 0.9}) {
    for (const std::uint32_t rate : rates) cases.push_back(ProbeCase{ofNyquist, rate});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Probes, ProbeTest, ::testing::ValuesIn(ProbeCases()),
                         [](const auto& test) { return Name(test.param); });

// A looping voice of any length, played far above the output rate, heard in band: the copies
// decimated for such rates must join at the loop's end as cleanly as anywhere else, also when
// the length is not a multiple of their step (a decimated copy of an odd length has no whole
// number of samples per loop). The sine makes a whole number of cycles per loop and is heard
// near 12 kHz.
struct SeamCase {
  std::size_t frames;        // the voice's length
  std::uint32_t played;      // frames of the voice per second
  std::uint32_t outputRate;  // the mix's rate
};

std::string SeamName(const SeamCase& c) {
  std::ostringstream name;
  name << "Loop" << c.frames << "At" << c.played << "Into" << c.outputRate;
  return name.str();
}

void PrintTo(const SeamCase& c, std::ostream* out) { *out << SeamName(c); }

class LoopSeamTest : public ::testing::TestWithParam<SeamCase> {};

TEST_P(LoopSeamTest, TheSeamIsAsCleanAsTheRest) {
  const SeamCase& c = GetParam();
  const double cycles = std::round(12000.0 * static_cast<double>(c.frames) / c.played);
  const double voiceHz = cycles * kVoiceRate / static_cast<double>(c.frames);
  const double heardHz = cycles * c.played / static_cast<double>(c.frames);
  auto mixer = std::make_shared<SoftwareMixer>(c.outputRate, kHighestFrequency);
  const auto samples = Sine(voiceHz, kVoiceRate, c.frames, kAmplitude);
  auto voice = MixerVoice::Create(mixer, SampleFormat{1, 16}, c.frames, kVoiceRate);
  ASSERT_NE(voice, nullptr);
  voice->SetSamples(BytesOf(samples));
  voice->SetFrequency(c.played);
  voice->Play(true);
  std::vector<float> out(2 * 4800);
  mixer->Mix(out);  // past the start
  out.assign(2 * 32768, 0.0f);
  mixer->Mix(out);
  std::vector<float> left(32768);
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = out[2 * i];
  const double wanted[] = {heardHz};
  const double unwantedDb = test_support::UnwantedDb(left, c.outputRate, wanted);
  RecordProperty("unwanted_db", std::to_string(unwantedDb));
  EXPECT_LT(unwantedDb, -80.0) << heardHz << " Hz";
}

std::vector<SeamCase> SeamCases() {
  std::vector<SeamCase> cases;
  // Two seconds (a multiple of 8 but not of 16), the built-in pulse voice's length, an odd
  // length, and a power of two, whose every copy loops on a whole sample.
  for (const std::size_t frames : {88200u, 131432u, 30011u, 65536u}) {
    for (const std::uint32_t played : {800000u, 1536000u, 3072000u, 7208960u})
      cases.push_back(SeamCase{frames, played, kOutputRate});
  }
  // The odd length on the first levels too.
  cases.push_back(SeamCase{30011, 190000, kOutputRate});
  cases.push_back(SeamCase{30011, 384000, kOutputRate});
  cases.push_back(SeamCase{30011, 800000, 44100});
  cases.push_back(SeamCase{88200, 7208960, 44100});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Seams, LoopSeamTest, ::testing::ValuesIn(SeamCases()),
                         [](const auto& test) { return SeamName(test.param); });

// The built-in pulse voice's 16-bit samples (44100 Hz, mono).
std::span<const std::uint8_t> PulseVoice() { return tests::BuiltInVoiceSamples("WAVE_PSG1"); }

class PulseVoiceTest : public MixerFixture, public ::testing::WithParamInterface<int> {};

// O1 C is 5584 Hz; each octave doubles it. Played once from its start; measured from 1024 frames
// in (past the start) over a power of two of frames, up to 65536, that ends 1024 frames before the
// voice does.
TEST_P(PulseVoiceTest, OnlyItsHarmonicsSoundAtEveryOctave) {
  const int octave = GetParam();
  const auto bytes = PulseVoice();
  ASSERT_FALSE(bytes.empty());
  const auto played = static_cast<std::uint32_t>(5584u << (octave - 1));
  MixerVoice& voice = MakeVoice(bytes, SampleFormat{1, 16}, kVoiceRate);
  voice.SetFrequency(played);
  voice.Play(false);
  const auto frames =
      static_cast<std::size_t>(bytes.size() / 2 * std::uint64_t{kOutputRate} / played);
  const auto left = Channel(RenderHeard(frames), 0);
  std::size_t n = 1;
  while (2 * n <= std::min<std::size_t>(65536, frames - 2048)) n *= 2;
  const std::span<const float> window(left.data() + 1024, n);
  // Ten periods of the voice take 1677 of its samples.
  const auto harmonics = test_support::Harmonics(10.0 * played / 1677.0, kOutputRate / 2.0);
  const double unwantedDb = test_support::UnwantedDb(window, kOutputRate, harmonics);
  RecordProperty("unwanted_db", std::to_string(unwantedDb));
  EXPECT_LT(unwantedDb, -80.0) << "O" << octave << " C";
}

INSTANTIATE_TEST_SUITE_P(Octaves, PulseVoiceTest, ::testing::Range(1, 9),
                         [](const auto& test) { return "O" + std::to_string(test.param) + "C"; });

}  // namespace
