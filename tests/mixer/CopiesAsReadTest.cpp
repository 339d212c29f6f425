// A mixer pulled on its own thread (the offline device) makes a voice's upsampled copy as the
// mix reads it: what it plays must be the same, to the bit, as the copy made whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/mixer/VoiceLevels.h"
#include "platform/mixer/VoiceLevelsCache.h"
#include "platform/mixer/VoiceRenderer.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kHighest = 7208960;

// Noise rather than a tone: any frame read from the wrong place, or not made, shows.
std::vector<std::int16_t> Noise(std::size_t samples, std::uint32_t seed) {
  std::vector<std::int16_t> out(samples);
  for (std::int16_t& s : out) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 16) - 32768);
  }
  return out;
}

std::span<const std::uint8_t> Bytes(const std::vector<std::int16_t>& samples) {
  return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
}

bool SameBits(const float* a, const float* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(float)) == 0;
}

struct LengthCase {
  std::size_t frames;
  int channels;
};

class UpsampledPartsTest : public ::testing::TestWithParam<LengthCase> {};

// Parts asked for in any order are the whole copy's frames there; asked for all, the whole copy,
// its loop edges included.
TEST_P(UpsampledPartsTest, PartsAreTheWholeCopysFrames) {
  const LengthCase c = GetParam();
  const auto samples = Noise(c.frames * static_cast<std::size_t>(c.channels), 7);
  const SampleFormat format{c.channels, 16};
  VoiceLevels whole(Bytes(samples), format, kHighest / double{kRate});
  VoiceLevels parts(Bytes(samples), format, kHighest / double{kRate});
  whole.Prepare(30000, kRate);
  parts.Prepare(30000, kRate, true);
  ASSERT_TRUE(whole.HasWholeUpsampled());
  ASSERT_TRUE(parts.HasUpsampled());
  EXPECT_FALSE(parts.HasWholeUpsampled());

  const auto size = static_cast<std::int64_t>(2 * c.frames);
  ASSERT_EQ(parts.Frames(VoiceLevels::kUpsampled), 2 * c.frames);
  const std::vector<std::pair<std::int64_t, std::int64_t>> asked = {
      {size - 5, size + 40}, {-30, 3}, {size / 2 - 1, size / 2 + 1}, {2047, 2049}};
  for (const auto& [first, last] : asked) parts.MakeUpsampledPart(first, last);
  for (int ch = 0; ch < c.channels; ++ch) {
    const float* a = whole.Samples(VoiceLevels::kUpsampled, ch);
    const float* b = parts.Samples(VoiceLevels::kUpsampled, ch);
    for (const auto& [first, last] : asked) {
      const std::int64_t from = std::max<std::int64_t>(first, 0);
      const std::int64_t to = std::min(last, size);
      if (from >= to) continue;  // past a short voice's end: nothing to make
      EXPECT_TRUE(SameBits(a + from, b + from, static_cast<std::size_t>(to - from)))
          << first << " .. " << last;
    }
  }
  parts.MakeUpsampledPart(0, size);
  EXPECT_TRUE(parts.HasWholeUpsampled());  // all made: readers no longer ask
  const std::size_t edge = parts.LoopEdge(VoiceLevels::kUpsampled);
  ASSERT_EQ(edge, whole.LoopEdge(VoiceLevels::kUpsampled));
  for (int ch = 0; ch < c.channels; ++ch) {
    // Each channel with its kPad zeros either side.
    const std::size_t padded = static_cast<std::size_t>(size + 2 * VoiceLevels::kPad);
    EXPECT_TRUE(SameBits(whole.Samples(VoiceLevels::kUpsampled, ch) - VoiceLevels::kPad,
                         parts.Samples(VoiceLevels::kUpsampled, ch) - VoiceLevels::kPad, padded));
    // Head and tail, each edge + kLoopReach frames.
    EXPECT_TRUE(SameBits(whole.LoopHead(VoiceLevels::kUpsampled, ch) - VoiceLevels::kLoopReach,
                         parts.LoopHead(VoiceLevels::kUpsampled, ch) - VoiceLevels::kLoopReach,
                         2 * (edge + VoiceLevels::kLoopReach)));
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, UpsampledPartsTest,
                         ::testing::Values(LengthCase{131432, 1}, LengthCase{4096, 1},
                                           LengthCase{3001, 2}, LengthCase{700, 1}));

struct ReadCase {
  std::uint64_t frame;
  std::uint32_t fraction;  // in 1/kRate
  std::uint32_t frequency;
  bool looping;
  std::size_t outFrames;
};

class MakeReadsTest : public ::testing::TestWithParam<ReadCase> {};

// A voice read from a fresh copy made as read, from a position next to where one step of the copy
// ends and the next begins (or across the loop's seam): MakeReads makes every frame the kernel
// then reads, so the block is the one the whole copy gives.
TEST_P(MakeReadsTest, MakesWhatTheBlockReads) {
  const ReadCase c = GetParam();
  constexpr std::size_t kFrames = 5000;
  const auto samples = Noise(kFrames, 3);
  const SampleFormat format{1, 16};
  VoiceLevels whole(Bytes(samples), format, kHighest / double{kRate});
  VoiceLevels parts(Bytes(samples), format, kHighest / double{kRate});
  whole.Prepare(c.frequency, kRate);
  parts.Prepare(c.frequency, kRate, true);
  const VoiceParameters params{c.frequency, kRate, c.looping, StereoGain{1.0f, 1.0f}};
  std::vector<float> out[2][6];
  const auto render = [&](VoiceLevels& levels, std::vector<float>(&planes)[6]) {
    for (auto& plane : planes) plane.assign(c.outFrames, 0.0f);
    MixBuses buses{planes[0].data(),
                   planes[1].data(),
                   planes[2].data(),
                   planes[3].data(),
                   planes[4].data(),
                   planes[5].data(),
                   c.outFrames,
                   false,
                   false};
    PlayCursor cursor{c.frame, c.fraction};
    MakeReads(levels, cursor, params, c.outFrames);
    RenderVoice(levels, cursor, params, buses);
  };
  render(whole, out[0]);
  render(parts, out[1]);
  EXPECT_TRUE(SameBits(out[0][0].data(), out[1][0].data(), c.outFrames));
  EXPECT_TRUE(SameBits(out[0][1].data(), out[1][1].data(), c.outFrames));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MakeReadsTest,
    ::testing::Values(ReadCase{1023, 0, 30000, false, 1}, ReadCase{1023, 40000, 47000, false, 1},
                      ReadCase{1024, 0, 30000, false, 1}, ReadCase{2047, 100, 44672, true, 3},
                      ReadCase{4999, 0, 30000, true, 2}, ReadCase{4990, 0, 44672, true, 40},
                      ReadCase{0, 0, 1000, true, 1}, ReadCase{4999, 47000, 47999, false, 1}));

struct PlayCase {
  std::size_t frames;
  int channels;
  bool looping;
  std::vector<std::uint32_t> frequencies;  // one after another, a block apart
};

class CopiesAsReadMixTest : public ::testing::TestWithParam<PlayCase> {};

// The same voices played the same way on a mixer that makes copies whole and on one that makes
// them as read: the two mixes are the same to the bit, over loop seams, frequency changes and the
// end of a voice played once.
TEST_P(CopiesAsReadMixTest, TheMixIsTheSameAsWithWholeCopies) {
  const PlayCase c = GetParam();
  const auto samples = Noise(c.frames * static_cast<std::size_t>(c.channels), 11);
  const SampleFormat format{c.channels, 16};
  auto wholeMixer = std::make_shared<SoftwareMixer>(kRate, kHighest);
  auto asReadMixer = std::make_shared<SoftwareMixer>(kRate, kHighest);
  asReadMixer->MakeCopiesAsRead();
  ASSERT_TRUE(asReadMixer->CopiesAsRead());
  ASSERT_FALSE(wholeMixer->CopiesAsRead());
  auto wholeVoice = MixerVoice::Create(wholeMixer, format, c.frames, 44100);
  auto asReadVoice = MixerVoice::Create(asReadMixer, format, c.frames, 44100);
  ASSERT_NE(wholeVoice, nullptr);
  ASSERT_NE(asReadVoice, nullptr);
  wholeVoice->SetSamples(Bytes(samples));
  asReadVoice->SetSamples(Bytes(samples));
  std::vector<float> a(2 * 4800), b(2 * 4800);
  bool first = true;
  for (const std::uint32_t frequency : c.frequencies) {
    for (auto* voice : {wholeVoice.get(), asReadVoice.get()}) {
      voice->SetFrequency(frequency);
      if (first) voice->Play(c.looping);
    }
    first = false;
    wholeMixer->Mix(a);
    asReadMixer->Mix(b);
    ASSERT_TRUE(SameBits(a.data(), b.data(), a.size())) << frequency;
  }
  EXPECT_EQ(wholeVoice->GetStatus().playing, asReadVoice->GetStatus().playing);
  EXPECT_EQ(wholeVoice->GetStatus().frame, asReadVoice->GetStatus().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Voices, CopiesAsReadMixTest,
    ::testing::Values(
        // The pulse voice's length, looping, pitched down and up to the output rate and back.
        PlayCase{131432, 1, true, {11168, 44672, 48000, 23456, 47999, 5000}},
        // Shorter than one block of the mix: every block wraps the loop several times.
        PlayCase{1500, 1, true, {44672, 30000, 1000}},
        // Shorter than what one block reads: the whole copy at once.
        PlayCase{200, 1, true, {44672, 47000}},
        // A stereo voice played once past its end.
        PlayCase{9000, 2, false, {44672, 44672, 44672}},
        // Read from the fast bus in between: its own levels, as before.
        PlayCase{20011, 1, true, {30000, 200000, 30000, 714752, 40000}}));

}  // namespace

namespace {

// The cache shares the levels of voices of the same bytes and format, whatever their length
// (the hash's sieve takes whole runs of four words, then words, then bytes), and never those of
// voices one byte apart anywhere.
TEST(VoiceLevelsCacheTest, SharesEqualVoicesOnlyAndToTheLastByte) {
  VoiceLevelsCache cache(kHighest / double{kRate});
  for (const std::size_t size : {std::size_t{2}, std::size_t{30}, std::size_t{1006}}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + size);
    const SampleFormat format{1, 16};
    const auto first = cache.Get(bytes, format);
    const std::vector<std::uint8_t> same = bytes;
    EXPECT_EQ(cache.Get(same, format), first) << size;
    EXPECT_NE(cache.Get(bytes, SampleFormat{2, 8}), first) << size;
    for (const std::size_t at : {std::size_t{0}, std::size_t{9}, std::size_t{24}, std::size_t{31},
                                 std::size_t{32}, size - 1}) {
      if (at >= size) continue;
      std::vector<std::uint8_t> other = bytes;
      other[at] ^= 1;
      EXPECT_NE(cache.Get(other, format), first) << size << " at " << at;
    }
  }
}

}  // namespace
