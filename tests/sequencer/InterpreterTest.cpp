// StepChannel: the commands, their bounds, note lengths, loops, ignored bytes and double-byte text.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/sequencer/SequencerTestSupport.h"

namespace orvel::test {
namespace {

// Feeds short MML texts to a fresh CMmlSequencer and checks what its interpreter leaves behind.
// The table-driven tests run a text through ReadNotes or RunText and compare the notes read, or
// one field, with the expected result. The later tests call StepChannel by hand after StartSong,
// because they check where a step ends: it returns false after a command with more to read, and
// true at a note, a rest or the end of the channel's text. Several set countdown to an impossible
// value first, so that a note shows by replacing it.
struct NotesCase {
  std::string song;
  std::vector<ReadNote> notes;
};

class NotesTest : public ::testing::TestWithParam<NotesCase> {};

// The whole list is compared, so a surplus or missing note fails as well as a wrong one.
TEST_P(NotesTest, ReadsTheseNotes) {
  CMmlSequencer sequencer;
  EXPECT_EQ(ReadNotes(sequencer, GetParam().song), GetParam().notes) << "song: " << GetParam().song;
}

// Each pair is semitone and ticks. B+ stays 12 instead of wrapping to 0, and C#+ takes one
// accidental and leaves the '+' to be ignored. A dot counts after a length, not straight after the
// name, so R. lasts the default 12 ticks.
INSTANTIATE_TEST_SUITE_P(
    Notes, NotesTest,
    ::testing::Values(NotesCase{"c#8", {N(1, 6)}}, NotesCase{"D-", {N(1, 12)}},
                      NotesCase{"B+", {N(12, 12)}}, NotesCase{"C#+", {N(1, 12)}},
                      NotesCase{
                          "cdefgab",
                          {N(0, 12), N(2, 12), N(4, 12), N(5, 12), N(7, 12), N(9, 12), N(11, 12)}},
                      NotesCase{"L8C+ 4", {N(1, 6)}},   // the '4' after a blank is no length
                      NotesCase{"L8C +4", {N(1, 12)}},  // blanks before the accidental are skipped
                      NotesCase{"L8E=4", {N(4, 6)}},  // '=' ends the note; '=' and '4' are ignored
                      NotesCase{"R8", {R(6)}}, NotesCase{"L8R 4", {R(6)}},
                      NotesCase{"R.", {R(12)}}));

// A whole note is 48 ticks, so C16 is 3 and C16. is 3 + 3/2 = 4, truncated. A second dot adds
// nothing. L=30 sets ticks directly, while L30 looks for 30 in the length table, misses and keeps
// 12. A relative L ignores its dot: L+3. gives 12 + 3 = 15.
INSTANTIATE_TEST_SUITE_P(
    Lengths, NotesTest,
    ::testing::Values(
        NotesCase{"C", {N(0, 12)}}, NotesCase{"C4", {N(0, 12)}}, NotesCase{"C8", {N(0, 6)}},
        NotesCase{"C16", {N(0, 3)}}, NotesCase{"C1", {N(0, 48)}}, NotesCase{"C4.", {N(0, 18)}},
        NotesCase{"C4..", {N(0, 18)}}, NotesCase{"C16.", {N(0, 4)}}, NotesCase{"C1.", {N(0, 72)}},
        NotesCase{"C3", {N(0, 12)}}, NotesCase{"C32", {N(0, 12)}}, NotesCase{"C3.", {N(0, 18)}},
        NotesCase{"C.", {N(0, 12)}}, NotesCase{"L8 C", {N(0, 6)}}, NotesCase{"L=30 C", {N(0, 30)}},
        NotesCase{"L30 C", {N(0, 12)}}, NotesCase{"L+6 C", {N(0, 18)}},
        NotesCase{"L-100 C", {N(0, 0)}}, NotesCase{"L. C", {N(0, 18)}},
        NotesCase{"L=30. C", {N(0, 45)}}, NotesCase{"L+3. C", {N(0, 15)}},
        NotesCase{"L=30 C3", {N(0, 30)}},  // a length not in the table falls back to the default
        NotesCase{"L=30 C4", {N(0, 12)}}));

// The number is the total of passes, not of extra repeats. The inner loop starts afresh on every
// outer pass, hence C C D twice. A ']' with no open loop is dropped together with its count.
INSTANTIATE_TEST_SUITE_P(
    Loops, NotesTest,
    ::testing::Values(
        NotesCase{"[CD]3", {N(0, 12), N(2, 12), N(0, 12), N(2, 12), N(0, 12), N(2, 12)}},
        NotesCase{"[CD]1", {N(0, 12), N(2, 12)}},
        NotesCase{"[[C]2D]2", {N(0, 12), N(0, 12), N(2, 12), N(0, 12), N(0, 12), N(2, 12)}},
        NotesCase{"]3C", {N(0, 12)}},
        NotesCase{"[C D]2 E", {N(0, 12), N(2, 12), N(0, 12), N(2, 12), N(4, 12)}}));

// Bytes such as 0x83, 0xE0 and 0xFF swallow the byte after them: in the E0 case C and D both
// vanish and E remains. Literals are joined with + because a hex escape would otherwise absorb a
// following C, D or E as a further digit.
INSTANTIATE_TEST_SUITE_P(
    IgnoredBytes, NotesTest,
    ::testing::Values(
        NotesCase{"xyz C", {N(0, 12)}}, NotesCase{"H C", {N(0, 12)}},
        NotesCase{"1234 C", {N(0, 12)}},
        NotesCase{"!\"#$%&'()*+,-./;=?@\\^_`{|}~\x7f C", {N(0, 12)}},
        NotesCase{"\x01\x1f HIJMNSUWXYZ hijmnsuwxyz C", {N(0, 12)}},
        NotesCase{std::string("\x83\x5C") + "C", {N(0, 12)}},  // backslash as a trail byte
        NotesCase{std::string("\x83") + "CD", {N(2, 12)}},     // the trail byte 'C' is no note
        NotesCase{std::string("\xE0") + "C\xFF" + "DE", {N(4, 12)}},
        NotesCase{std::string("\xB1") + "C", {N(0, 12)}},  // a single-byte katakana is ignored
        NotesCase{std::string("\xA0\xDF") + "C", {N(0, 12)}}));

// A missing count and a count of 0 both mean endless, so D is not reached. The limit of 5 notes is
// what ends ReadNotes here.
TEST(NotesTest, EndlessLoopKeepsPlaying) {
  for (const char* song : {"[C]", "[C]0D", "[C] D"}) {
    CMmlSequencer sequencer;
    EXPECT_EQ(ReadNotes(sequencer, song, 5), std::vector<ReadNote>(5, N(0, 12))) << song;
  }
}

// The value of one field after the whole of channel 0's text has been interpreted.
struct FieldCase {
  std::string song;
  // Takes the sequencer as well as the channel because the tempo is kept on the sequencer.
  std::function<int32_t(const CMmlSequencer&, const MmlChannel&)> field;
  int32_t expected;
  std::string name;
};

// GoogleTest prints a failing case's parameter through this operator.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  return out << c.name << " '" << c.song << "'";
}

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, HoldsExpectedValue) {
  CMmlSequencer sequencer;
  // The reference points into sequencer, which must therefore outlive it.
  const MmlChannel& channel = RunText(sequencer, GetParam().song);
  EXPECT_EQ(GetParam().field(sequencer, channel), GetParam().expected);
}

int32_t Volume(const CMmlSequencer&, const MmlChannel& c) { return c.volume; }
int32_t Octave(const CMmlSequencer&, const MmlChannel& c) { return c.octave; }
int32_t Key(const CMmlSequencer&, const MmlChannel& c) { return c.key; }
int32_t Pan(const CMmlSequencer&, const MmlChannel& c) { return c.pan; }
int32_t Tempo(const CMmlSequencer& s, const MmlChannel&) { return s.m_tempo; }
// The expected gates fit length - length * Q / 10, taken when Q is read: Q5 at 12 ticks gives 6,
// and a later L8 does not change it. Q above 10 goes negative, as Q15 gives 12 - 18 = -6. The
// product needs more than 32 bits for the huge lengths in the table.
int32_t Gate(const CMmlSequencer&, const MmlChannel& c) { return c.gate; }
int32_t Staccato(const CMmlSequencer&, const MmlChannel& c) { return c.staccato; }
int32_t DefaultLength(const CMmlSequencer&, const MmlChannel& c) { return c.defaultLength; }
int32_t LoopDepth(const CMmlSequencer&, const MmlChannel& c) { return c.loopDepth; }

// Signed arguments are relative to the current value, even after '=', and are clamped; unsigned
// ones are stored as they are, except for tempo, which is held to 10..300 either way. So V=-5 is
// 70 - 5 = 65, and V=150 V+0 falls back to 100. '<' raises the octave and '>' lowers it, but '<'
// leaves an octave already above 8 alone. Q accepts digits only, so Q=5 reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, FieldTest,
    ::testing::Values(
        FieldCase{"V=-5", Volume, 65, "volume"}, FieldCase{"V=150 V+0", Volume, 100, "volume"},
        FieldCase{"V50", Volume, 50, "volume"}, FieldCase{"V=50", Volume, 50, "volume"},
        FieldCase{"V", Volume, 0, "volume"}, FieldCase{"V+", Volume, 70, "volume"},
        FieldCase{"V-", Volume, 70, "volume"}, FieldCase{"V-200", Volume, 0, "volume"},
        FieldCase{"v+10", Volume, 80, "volume"}, FieldCase{"<<<<<<<<<<", Octave, 8, "octave"},
        FieldCase{"O=20<", Octave, 20, "octave"}, FieldCase{"O0>", Octave, 0, "octave"},
        FieldCase{"O+20", Octave, 8, "octave"}, FieldCase{"O", Octave, 0, "octave"},
        FieldCase{"O5>>", Octave, 3, "octave"}, FieldCase{"O=20", Octave, 20, "octave"},
        FieldCase{"O-9", Octave, 0, "octave"}, FieldCase{"K+100", Key, 28, "key"},
        FieldCase{"K-100", Key, -48, "key"}, FieldCase{"K=-100", Key, -48, "key"},
        FieldCase{"K=100", Key, 100, "key"}, FieldCase{"K", Key, 0, "key"},
        FieldCase{"K=100 K+0", Key, 28, "key"}, FieldCase{"P-100", Pan, -63, "pan"},
        FieldCase{"P=100", Pan, 100, "pan"}, FieldCase{"P+100", Pan, 63, "pan"},
        FieldCase{"P", Pan, 0, "pan"}, FieldCase{"T5", Tempo, 10, "tempo"},
        FieldCase{"T=500", Tempo, 300, "tempo"}, FieldCase{"T-200", Tempo, 10, "tempo"},
        FieldCase{"T+0", Tempo, 100, "tempo"}, FieldCase{"T", Tempo, 10, "tempo"},
        FieldCase{"T+20", Tempo, 120, "tempo"}, FieldCase{"T99999999999", Tempo, 300, "tempo"},
        FieldCase{"Q5", Gate, 6, "gate"}, FieldCase{"L8Q5", Gate, 3, "gate"},
        FieldCase{"Q5L8", Gate, 6, "gate"}, FieldCase{"Q10", Gate, 0, "gate"},
        FieldCase{"Q15", Gate, -6, "gate"}, FieldCase{"Q0", Gate, 12, "gate"},
        FieldCase{"Q=5", Staccato, 0, "staccato"}, FieldCase{"Q", Staccato, 0, "staccato"},
        FieldCase{"Q7", Staccato, 7, "staccato"},
        FieldCase{"L=2147483647 Q99999999999", Gate, std::numeric_limits<int32_t>::min(), "gate"},
        FieldCase{"L=2147483647 Q5", Gate, 1073741824, "gate"},
        FieldCase{"L", DefaultLength, 12, "default length"},
        FieldCase{"L=", DefaultLength, 0, "default length"},
        FieldCase{"L16", DefaultLength, 3, "default length"},
        FieldCase{"[[[[[[[[[[[[[[[[[", LoopDepth, 16, "loop depth"},
        FieldCase{"[V+1]2]5", LoopDepth, 0, "loop depth"}));

TEST(StepChannelTest, LoopBodyWithoutNoteRunsItsWholeCountInOneStep) {
  CMmlSequencer sequencer;
  const std::string song = "V0[[V+1]5]4 C";
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  // A value no note sets, so the 12 checked below must come from the C.
  channel.countdown = -1;
  int commands = 0;
  while (!sequencer.StepChannel(channel)) ++commands;
  // The inner loop runs 5 times in each of 4 outer passes: 0 + 5 * 4 = 20.
  EXPECT_EQ(channel.volume, 20);
  EXPECT_EQ(channel.countdown, 12);
  // Every V+1 returns from StepChannel by itself, and V0 and the brackets add further calls.
  EXPECT_GT(commands, 20);
}

TEST(StepChannelTest, SeventeenthBracketEndsTheStepAndOpensNoLoop) {
  CMmlSequencer sequencer;
  const std::string song = std::string(16, '[') + "[C]2";
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  int steps = 0;
  while (!sequencer.StepChannel(channel)) ++steps;
  // Sixteen brackets returned false; the seventeenth returned true and so is not counted.
  EXPECT_EQ(steps, 16);
  EXPECT_EQ(channel.loopDepth, 16);
  // The refused bracket at index 16 has still been consumed.
  EXPECT_EQ(channel.position, 17);
  // The ']2' now closes the sixteenth loop, whose start is just after the sixteenth '['.
  ASSERT_TRUE(sequencer.StepChannel(channel));   // C
  EXPECT_FALSE(sequencer.StepChannel(channel));  // ']2', first pass: back to position 16
  // Index 16 holds the seventeenth bracket itself, so each further pass reads it again.
  EXPECT_EQ(channel.position, 16);
}

TEST(StepChannelTest, BlanksAfterANoteNameBelongToTheNote) {
  CMmlSequencer sequencer;
  const std::string song = "C \r\n:D";
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  ASSERT_TRUE(sequencer.StepChannel(channel));
  // The search for an accidental skips the blank, CR and LF, which takes the position from 1 to 4,
  // where the ':' stands.
  EXPECT_EQ(channel.position, channel.length);
}

TEST(StepChannelTest, TextEndingWithACommandCompletesWithoutANote) {
  CMmlSequencer sequencer;
  const std::string song = "V50";
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  // The call that reads the last command already returns true, so a caller looping until true
  // needs no extra call.
  EXPECT_TRUE(sequencer.StepChannel(channel));
  EXPECT_EQ(channel.countdown, 0);
  EXPECT_EQ(channel.volume, 50);
}

TEST(StepChannelTest, SeparatorAfterTrailingBlanksCompletesTheStep) {
  CMmlSequencer sequencer;
  const std::string song = "R \r\n:D";  // a rest reads no name, so it leaves the blanks
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  ASSERT_TRUE(sequencer.StepChannel(channel));
  EXPECT_FALSE(channel.position >= channel.length);
  EXPECT_TRUE(sequencer.StepChannel(channel));  // reads the ':'
  EXPECT_EQ(channel.position, channel.length + 1);
  // Still the length of the rest: reading the separator sets no new one.
  EXPECT_EQ(channel.countdown, 12);
}

// A lead byte that ends a channel's text must not swallow its ':' or the song's NUL. The song sits
// in a buffer of exactly its size so that a read past its NUL is caught under AddressSanitizer.
struct LeadByteCase {
  std::string song;
  // Index of the channel whose text ends with the lead byte.
  int32_t channel;
};

class LeadByteAtEndTest : public ::testing::TestWithParam<LeadByteCase> {};

TEST_P(LeadByteAtEndTest, StaysInsideTheChannel) {
  const std::string& bytes = GetParam().song;
  std::vector<char> song(bytes.begin(), bytes.end());
  song.push_back('\0');
  // push_back may leave spare capacity, and a read past the NUL would then still fall inside the
  // allocation.
  song.shrink_to_fit();
  CMmlSequencer sequencer;
  sequencer.StartSong(song.data());
  MmlChannel& channel = sequencer.m_channels[GetParam().channel];
  int steps = 0;
  // The limit of 10 ends the test even if the position stops advancing.
  while (channel.position < channel.length && steps < 10) {
    // A note read in this pass would replace the marker with its length.
    channel.countdown = -7;
    for (int i = 0; i < 10 && !sequencer.StepChannel(channel); ++i) {
    }
    ++steps;
    // One past the length is allowed because a step may consume the ':' itself.
    EXPECT_LE(channel.position, channel.length + 1);
  }
  EXPECT_EQ(channel.countdown, -7) << "no note may be read from beyond the channel";
}

// Where text follows the ':', it starts with a note, so a swallowed separator would show as a
// changed countdown.
INSTANTIATE_TEST_SUITE_P(Ends, LeadByteAtEndTest,
                         ::testing::Values(LeadByteCase{"\x83", 0}, LeadByteCase{"V50\x83", 0},
                                           LeadByteCase{"\x83:C", 0}, LeadByteCase{"C:\x9F", 1},
                                           LeadByteCase{"\xFF:CDE", 0}));

TEST(StepChannelTest, StepsPastTheEndReadNothingMore) {
  const std::string song = "V50";
  CMmlSequencer sequencer;
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  sequencer.StepChannel(channel);
  // True matters here: a loop that waits for it would otherwise spin forever on a finished
  // channel.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(sequencer.StepChannel(channel));
  EXPECT_EQ(channel.volume, 50);
}

// Steps until StepChannel returns true, giving up after 100 commands so that a stuck interpreter
// fails the test instead of hanging it. True also comes at the end of the text, so callers check
// the note span as well.
bool StepToSound(CMmlSequencer& sequencer, MmlChannel& channel) {
  for (int commands = 0; commands < 100; ++commands) {
    if (sequencer.StepChannel(channel)) return true;
  }
  return false;
}

// The window shows the bytes of the note command each channel last read.
TEST(NoteSpan, EachNoteRecordsWhereItsCommandStartsAndEnds) {
  CMmlSequencer sequencer;
  // Offsets used below: c is at 6, its dot at 10, r at 12, e at 15 and ':' at 17.
  const std::string song = "o4 L8 c+16. r  e :d";
  sequencer.StartSong(song.c_str());
  MmlChannel& channel = sequencer.m_channels[0];
  EXPECT_EQ(channel.noteStart, -1);
  ASSERT_TRUE(StepToSound(sequencer, channel));
  EXPECT_EQ(channel.noteStart, 6);
  // The end is exclusive, one past the dot at 10.
  EXPECT_EQ(channel.noteEnd, 11);                // "c+16."
  ASSERT_TRUE(StepToSound(sequencer, channel));  // a rest leaves the last note's span
  EXPECT_EQ(channel.noteStart, 6);
  ASSERT_TRUE(StepToSound(sequencer, channel));
  EXPECT_EQ(channel.noteStart, 15);
  EXPECT_EQ(channel.noteEnd, 17);  // the blank looked past for an accidental is read with it
  sequencer.StartSong(song.c_str());
  EXPECT_EQ(channel.noteStart, -1);  // a new song has read no note yet
}

}  // namespace
}  // namespace orvel::test
