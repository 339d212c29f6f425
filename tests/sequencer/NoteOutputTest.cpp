// SetNoteOutput: rate, volume and pan of a note, inside and outside the formula's range.
#include <gtest/gtest.h>

#include <limits>

#include "tests/sequencer/SequencerTestSupport.h"

namespace orvel::test {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct RateCase {
  int32_t n;
  int32_t rate;
};

class RateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTest, RateOfNoteNumber) {
  CMmlSequencer sequencer;
  sequencer.SetNoteOutput(0, GetParam().n, 70);
  EXPECT_EQ(sequencer.m_rateOut, GetParam().rate) << "n " << GetParam().n;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RateTest,
    ::testing::Values(RateCase{-48, 2792},          // O0 C
                      RateCase{-49, 2632},          // O0 C flat
                      RateCase{-24, 11168},         // O2 C
                      RateCase{-15, 18784},         // O2 A
                      RateCase{0, 44672},           // O4 C
                      RateCase{9, 75136},           // O4 A
                      RateCase{60, 1429504},        // O8 B sharp
                      RateCase{88, 7208960},        // K28 O8 B sharp
                      RateCase{-91, 233},           // m = -47, the lowest of the formula's range
                      RateCase{186, 2067791872}));  // m = 230, the highest

// Outside -47..230 the shift is continued downward (halving, truncated) and saturates upward.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheRange, RateTest,
    ::testing::Values(RateCase{-92, 220},  // K-44 O0 C: m = -48
                      RateCase{-97, 164},  // K-48 O0 C flat, the lowest note MML can reach
                      RateCase{-400, 0}, RateCase{kMin, 0},
                      RateCase{187, kMax},  // m = 231 would need more than 32 bits
                      RateCase{1000, kMax}, RateCase{kMax, kMax}));

TEST(RateTest, NoteNumberOfChannelFields) {
  MmlChannel channel;
  channel.key = 28;
  channel.octave = 8;
  channel.semitone = 12;
  EXPECT_EQ(CMmlSequencer::NoteNumber(channel), 88);
  channel = MmlChannel{};
  EXPECT_EQ(CMmlSequencer::NoteNumber(channel), -24);
  channel.key = kMax;
  channel.octave = kMax;
  EXPECT_EQ(CMmlSequencer::NoteNumber(channel), kMax);
}

struct VolumeCase {
  int32_t volume;
  int32_t output;
};

class VolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeTest, AttenuationOfVolume) {
  CMmlSequencer sequencer;
  sequencer.SetNoteOutput(0, 0, GetParam().volume);
  EXPECT_EQ(sequencer.m_volumeOut, GetParam().output) << "volume " << GetParam().volume;
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeTest,
                         ::testing::Values(VolumeCase{100, -1}, VolumeCase{90, -2},
                                           VolumeCase{70, -15}, VolumeCase{50, -100},
                                           VolumeCase{25, -1000}, VolumeCase{0, -10000},
                                           VolumeCase{101, 0}, VolumeCase{150, 0},
                                           VolumeCase{kMax, 0}, VolumeCase{-1, -10964},
                                           VolumeCase{-1000, -kMax}, VolumeCase{kMin, -kMax}));

struct PanCase {
  int32_t pan;
  int32_t output;
};

class PanTest : public ::testing::TestWithParam<PanCase> {};

TEST_P(PanTest, PanTimes158) {
  CMmlSequencer sequencer;
  sequencer.SetNoteOutput(GetParam().pan, 0, 70);
  EXPECT_EQ(sequencer.m_panOut, GetParam().output) << "pan " << GetParam().pan;
}

INSTANTIATE_TEST_SUITE_P(Pans, PanTest,
                         ::testing::Values(PanCase{0, 0}, PanCase{1, 158}, PanCase{63, 9954},
                                           PanCase{-63, -9954}, PanCase{100, 15800},
                                           PanCase{kMax, kMax}, PanCase{kMin, kMin}));

}  // namespace
}  // namespace orvel::test
