// The argument readers: their forms, signs, blanks, the length table and the dot rule.
#include <gtest/gtest.h>

#include <limits>

#include "tests/sequencer/SequencerTestSupport.h"

namespace orvel::test {
namespace {

// Calls each argument reader directly on a channel laid over a short text, without StartSong or
// StepChannel. A reader starts at the channel's position, returns its value and leaves the
// position where the next read goes on, so many cases check both. ReadNumber also reports through
// the sequencer's m_absolute whether the number had no sign. The tables cover missing digits,
// stray signs and numbers too large for 32 bits, which saturate instead of wrapping.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct NumberCase {
  const char* text;
  int32_t value;
  int32_t positionAfter;
  // 1 when no sign was read, even if there were no digits either; 0 after '+' or '-'.
  uint8_t absolute;
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, ReadsSignAndDigits) {
  const NumberCase& c = GetParam();
  // ChannelOver keeps a pointer into this string, so it must be a named local: a temporary would
  // be gone before the reader runs.
  const std::string text = c.text;
  CMmlSequencer sequencer;
  MmlChannel channel = ChannelOver(text);
  EXPECT_EQ(sequencer.ReadNumber(channel), c.value);
  EXPECT_EQ(channel.position, c.positionAfter);
  EXPECT_EQ(sequencer.m_absolute, c.absolute);
}

// A lone sign is consumed and gives 0. Digits beyond the limit are still consumed, so the position
// lands after the whole number. The magnitude saturates before the sign is applied, which is why
// the lowest result is -kMax and not the type's minimum.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadNumberTest,
    ::testing::Values(NumberCase{"123", 123, 3, 1}, NumberCase{"  -5x", -5, 4, 0},
                      NumberCase{"+7", 7, 2, 0},
                      NumberCase{"- 5", 0, 1, 0},  // no blank between sign and digits
                      NumberCase{"", 0, 0, 1}, NumberCase{"x", 0, 0, 1}, NumberCase{"007", 7, 3, 1},
                      NumberCase{"12:34", 12, 2, 1},  // the channel ends at ':'
                      NumberCase{"99999999999", kMax, 11, 1},
                      NumberCase{"-99999999999", -kMax, 12, 0},
                      NumberCase{"2147483648", kMax, 10, 1}));

struct ValueCase {
  const char* text;
  // current is the field's value before the command; min and max bind relative results only.
  int32_t current, min, max;
  int32_t value;
};

class ReadValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReadValueTest, AbsoluteIsTakenRelativeIsClamped) {
  const ValueCase& c = GetParam();
  const std::string text = c.text;
  CMmlSequencer sequencer;
  MmlChannel channel = ChannelOver(text);
  EXPECT_EQ(sequencer.ReadValue(channel, c.current, c.min, c.max), c.value);
}

// The sign decides, not the '=': =+5 is 70 + 5 = 75. An empty argument is an absolute 0, but a
// lone '+' is relative by 0 and keeps 70. Adding to kMax must not overflow before the clamp brings
// the sum down to 100.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadValueTest,
    ::testing::Values(ValueCase{"50", 70, 0, 100, 50}, ValueCase{"=50", 70, 0, 100, 50},
                      ValueCase{" = 50", 70, 0, 100, 50}, ValueCase{"+5", 70, 0, 100, 75},
                      ValueCase{"-5", 70, 0, 100, 65}, ValueCase{"=+5", 70, 0, 100, 75},
                      ValueCase{"=-5", 70, 0, 100, 65}, ValueCase{"+50", 70, 0, 100, 100},
                      ValueCase{"150", 70, 0, 100, 150},  // absolute values are not clamped
                      ValueCase{"+0", 150, 0, 100, 100},  // the clamp applies even to +0
                      ValueCase{"", 70, 0, 100, 0}, ValueCase{"+", 70, 0, 100, 70},
                      ValueCase{"-", 70, 0, 100, 70}, ValueCase{"+2147483647", kMax, 0, 100, 100},
                      ValueCase{"-99999999999", 0, -48, 28, -48},
                      ValueCase{"+99999999999", kMax, -63, 63, 63}));

struct LengthCase {
  const char* text;
  int32_t current;
  int32_t length;
};

class ReadLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ReadLengthTest, TableEqualsSignsAndDots) {
  const LengthCase& c = GetParam();
  const std::string text = c.text;
  CMmlSequencer sequencer;
  MmlChannel channel = ChannelOver(text);
  // Set to the same value as the argument, so both places that hold the default agree.
  channel.defaultLength = c.current;
  EXPECT_EQ(sequencer.ReadLength(channel, c.current), c.length);
}

// A number missing from the table, 0 included, falls back to current, while '=' without digits
// gives 0. Relative lengths are clamped to 0..255 and ignore the dot. Otherwise one dot adds half,
// truncated: =30. is 30 + 15 = 45, and =2147483647. saturates.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadLengthTest,
    ::testing::Values(LengthCase{"1", 12, 48}, LengthCase{"2", 12, 24}, LengthCase{"4", 12, 12},
                      LengthCase{"8", 12, 6}, LengthCase{"16", 12, 3}, LengthCase{"3", 12, 12},
                      LengthCase{"32", 12, 12}, LengthCase{"0", 7, 7}, LengthCase{"", 7, 7},
                      LengthCase{"=30", 12, 30}, LengthCase{"=", 12, 0}, LengthCase{"=-5", 12, 7},
                      LengthCase{"+6", 12, 18}, LengthCase{"-100", 12, 0},
                      LengthCase{"+300", 12, 255}, LengthCase{".", 12, 18},
                      LengthCase{"4.", 12, 18}, LengthCase{"4..", 12, 18}, LengthCase{"16.", 12, 4},
                      LengthCase{"1.", 12, 72}, LengthCase{"3.", 12, 18},
                      LengthCase{"=30.", 12, 45}, LengthCase{"+3.", 12, 15},
                      LengthCase{"=-7.", 0, 0}, LengthCase{"=2147483647.", 12, kMax},
                      LengthCase{"=99999999999", 12, kMax}, LengthCase{"+99999999999", kMax, 255}));

TEST(ReadLengthTest, ConsumesEveryDot) {
  const std::string text = "4...x";
  CMmlSequencer sequencer;
  MmlChannel channel = ChannelOver(text);
  sequencer.ReadLength(channel, 12);
  // One digit and three dots are consumed, although one dot at most changes the length.
  EXPECT_EQ(channel.position, 4);
}

struct CountCase {
  const char* text;
  int32_t count;
  int32_t positionAfter;
};

class ReadCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReadCountTest, DigitsOnly) {
  const CountCase& c = GetParam();
  const std::string text = c.text;
  CMmlSequencer sequencer;
  MmlChannel channel = ChannelOver(text);
  EXPECT_EQ(sequencer.ReadCount(channel), c.count);
  EXPECT_EQ(channel.position, c.positionAfter);
}

// A missing count reads as 0, the same as a written 0. Signs and '=' are not consumed, so they
// stay for the next read.
INSTANTIATE_TEST_SUITE_P(Forms, ReadCountTest,
                         ::testing::Values(CountCase{"12", 12, 2}, CountCase{" 3", 3, 2},
                                           CountCase{"x", 0, 0},
                                           CountCase{"  x", 0, 2},  // the blanks stay consumed
                                           CountCase{"-3", 0, 0}, CountCase{"=3", 0, 0},
                                           CountCase{"+3", 0, 0},
                                           CountCase{"99999999999", kMax, 11}));

struct NoteNameCase {
  char letter;
  // What follows the letter; the letter itself is passed separately and is not part of the text.
  const char* text;
  int32_t semitone;
  int32_t positionAfter;
};

class ReadNoteNameTest : public ::testing::TestWithParam<NoteNameCase> {};

TEST_P(ReadNoteNameTest, OneAccidental) {
  const NoteNameCase& c = GetParam();
  const std::string text = c.text;
  CMmlSequencer sequencer;
  MmlChannel channel = ChannelOver(text);
  EXPECT_EQ(sequencer.ReadNoteName(channel, c.letter), c.semitone);
  EXPECT_EQ(channel.position, c.positionAfter);
}

// Results are not wrapped into 0..11: C- is -1 and B+ is 12. Blanks before a possible accidental
// are consumed even when none follows, so "  4" stops at 2, in front of the digit.
INSTANTIATE_TEST_SUITE_P(
    Letters, ReadNoteNameTest,
    ::testing::Values(NoteNameCase{'C', "", 0, 0}, NoteNameCase{'D', "", 2, 0},
                      NoteNameCase{'E', "", 4, 0}, NoteNameCase{'F', "", 5, 0},
                      NoteNameCase{'G', "", 7, 0}, NoteNameCase{'A', "", 9, 0},
                      NoteNameCase{'B', "", 11, 0}, NoteNameCase{'C', "#", 1, 1},
                      NoteNameCase{'C', "+", 1, 1}, NoteNameCase{'D', "-", 1, 1},
                      NoteNameCase{'C', "-", -1, 1}, NoteNameCase{'B', "+", 12, 1},
                      NoteNameCase{'C', " \t+", 1, 3}, NoteNameCase{'C', "#+", 1, 1},
                      NoteNameCase{'C', "  4", 0, 2}));

}  // namespace
}  // namespace orvel::test
