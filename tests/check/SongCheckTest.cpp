// The song checker: the built-in demo song, places in the text, random songs that must never
// fault or point outside the text, and agreement with what the interpreter itself ignores.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/check/CheckMessages.h"
#include "app/check/DialectMarks.h"
#include "app/check/SongCheck.h"
#include "platform/codepage/CodePage932.h"
#include "sequencer/MmlInterpreter.h"

namespace {

using Kind = SongDiagnostic::Kind;
using Severity = SongDiagnostic::Severity;
using orvel::sequencer::MmlInterpreter;

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SongCheckTest, DemoSongHasNoWarnings) {
  const std::string demo = ReadFile(ORVEL_DEMO_SONG);
  ASSERT_FALSE(demo.empty());
  const std::vector<SongDiagnostic> diagnostics = CheckSong(demo, 4);
  EXPECT_EQ(CountWarnings(diagnostics), 0) << FormatDiagnostics("demo", diagnostics);
  // Its second channel ends on '>' after its loop, which replays the last C an octave lower for
  // a tick: a note, as the dialect means it.
  ASSERT_EQ(diagnostics.size(), 1u) << FormatDiagnostics("demo", diagnostics);
  EXPECT_EQ(diagnostics[0].kind, Kind::LastNoteRepeated);
  EXPECT_EQ(diagnostics[0].line, 5);
  EXPECT_EQ(diagnostics[0].column, 5);
}

TEST(SongCheckTest, PlacesCountLinesAndEditorCharacters) {
  struct Case {
    std::string text;
    std::size_t offset;
    int32_t line;
    int32_t column;
  } cases[] = {
      {"abc", 0, 1, 1},
      {"abc", 2, 1, 3},
      {"ab\ncd", 3, 2, 1},
      {"ab\r\ncd", 2, 1, 3},  // the CR of a CR LF is where the line ends
      {"ab\r\ncd", 5, 2, 2},
      {"\x82\xa0\x82\xa2;", 4, 1, 3},  // two double-byte characters, one column each
      {"\xb1;", 1, 1, 2},              // a half-width katakana is one byte
      {"\x82\x0a;", 2, 2, 1},          // 0x82 before a line feed is no character
      {"\x80\x41;", 2, 1, 3},          // nor is 0x80 with anything
      {"x\n\x81\x40\x81\x40y", 6, 2, 3},
      {"ab\rcd", 3, 2, 1},                     // a lone CR ends a line too
      {"ab\r\rcd", 4, 3, 1},                   // and two make an empty line between
      {"a\r\n\r\nb", 5, 3, 1},                 // as two CR LF do
      {"a\n\rb", 3, 3, 1},                     // LF then CR: two breaks
      {"\xe3\x81\x82\xe3\x81\x84x", 6, 1, 3},  // UTF-8 text: one column a character
      {"\xc3\xa9\r\n\xf0\x9f\x8e\xb5;", 8, 2, 2},
  };
  for (const Case& c : cases) {
    const TextPlace place = PlaceOfOffset(c.text, c.offset);
    EXPECT_EQ(place.line, c.line) << c.text << " @" << c.offset;
    EXPECT_EQ(place.column, c.column) << c.text << " @" << c.offset;
  }
}

TEST(SongCheckTest, ColumnsMatchTheEditorsDecodedText) {
  // The editor shows DecodeCp932's text, one UTF-16 unit per character.
  const std::string song = "\x83\x5c\x82\xa0 \x80\xfd\xb1\x82\x0a\x81;C";
  const std::u16string shown = DecodeCp932(song);
  for (std::size_t offset = 0; offset < song.size(); ++offset) {
    if (offset > 0 && Cp932CharacterLength(song, offset - 1) == 2) continue;  // inside a character
    const TextPlace place = PlaceOfOffset(song, offset);
    const std::size_t lineStart = song.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t from = (offset == 0 || lineStart == std::string::npos) ? 0 : lineStart + 1;
    const std::u16string before = DecodeCp932(std::string_view(song).substr(from, offset - from));
    EXPECT_EQ(place.column, static_cast<int32_t>(before.size()) + 1) << offset;
  }
}

TEST(SongCheckTest, ChannelCountDecidesWhatIsNeverPlayed) {
  struct Case {
    int32_t channels;
    std::size_t neverPlayed;
  } cases[] = {{4, 0}, {3, 1}, {1, 3}, {0, 4}, {-5, 4}, {16, 0}};
  for (const Case& c : cases) {
    const std::vector<SongDiagnostic> diagnostics = CheckSong("C R:D R:E R:F R", c.channels);
    std::size_t neverPlayed = 0;
    for (const SongDiagnostic& d : diagnostics) neverPlayed += d.kind == Kind::NeverPlayed;
    EXPECT_EQ(neverPlayed, c.neverPlayed) << c.channels;
  }
}

TEST(SongCheckTest, TextEndsAtItsFirstNul) {
  const std::string song("C R\0;;;", 7);
  EXPECT_TRUE(CheckSong(song, 4).empty());
}

// Bytes weighted toward MML, with the bytes that go wrong most: separators, signs, lead bytes.
std::string RandomSong(std::mt19937& random, bool finiteLoopsOnly) {
  static constexpr std::string_view kMml =
      "CDEFGABRcdefgabrOKLQVPTolqvpt<>[]:=+-#.0123456789;&^@/xH  \r\n";
  std::uniform_int_distribution<int> length(0, 300);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> anyByte(1, 255);
  std::uniform_int_distribution<std::size_t> mmlByte(0, kMml.size() - 1);
  std::uniform_int_distribution<int> count(1, 3);
  std::string song;
  for (int i = length(random); i > 0; --i) {
    const int choice = pick(random);
    char byte = choice < 80 ? kMml[mmlByte(random)] : static_cast<char>(anyByte(random));
    if (byte == '\0') byte = ':';
    song.push_back(byte);
    if (byte == ']' && finiteLoopsOnly) song.push_back(static_cast<char>('0' + count(random)));
  }
  return song;
}

TEST(SongCheckTest, RandomSongsNeverFaultAndStayInsideTheText) {
  std::mt19937 random(1207);
  std::uniform_int_distribution<int> channels(-1, 17);
  for (int i = 0; i < 3000; ++i) {
    const std::string song = RandomSong(random, i % 2 == 0);
    const std::vector<SongDiagnostic> diagnostics = CheckSong(song, channels(random));
    int32_t previous = -1;
    for (const SongDiagnostic& d : diagnostics) {
      ASSERT_GE(d.begin, 0);
      ASSERT_LT(d.begin, static_cast<int32_t>(song.size())) << song;
      ASSERT_GT(d.end, d.begin);
      ASSERT_LE(d.end, static_cast<int32_t>(song.size()));
      ASSERT_GE(d.begin, previous) << "text order";
      previous = d.begin;
      const TextPlace place = PlaceOfOffset(song, static_cast<std::size_t>(d.begin));
      EXPECT_EQ(d.line, place.line);
      EXPECT_EQ(d.column, place.column);
      EXPECT_FALSE(d.message.empty());
      EXPECT_EQ(d.message.find('\n'), std::string::npos) << d.message;
    }
  }
}

// Hears every command the interpreter reads and keeps the bytes it ignores: those no command
// takes, and lead bytes (with their trail) that the editor does not show as one character.
class IgnoredBytesRecorder : public orvel::sequencer::NoObserver {
 public:
  IgnoredBytesRecorder(std::string_view song, int32_t base) : m_song(song), m_base(base) {}
  void Ignored(const MmlChannel& channel, int32_t start) { Keep(start, channel.position); }
  void DoubleByte(const MmlChannel& channel, int32_t start) {
    if (Cp932CharacterLength(m_song, static_cast<std::size_t>(m_base + start)) == 1)
      Keep(start, channel.position);
  }
  std::set<int32_t> bytes;

 private:
  void Keep(int32_t begin, int32_t end) {
    for (int32_t at = begin; at < end; ++at) bytes.insert(m_base + at);
  }
  std::string_view m_song;
  int32_t m_base;
};

TEST(SongCheckTest, IgnoredBytesAreThoseTheInterpreterIgnores) {
  std::mt19937 random(5150);
  for (int i = 0; i < 600; ++i) {
    const std::string song = RandomSong(random, true);
    CMmlSequencer observed;
    CMmlSequencer plain;
    observed.m_channelCount = plain.m_channelCount = 16;
    observed.StartSong(song.c_str());
    plain.StartSong(song.c_str());
    std::set<int32_t> interpreterIgnored;
    for (std::size_t index = 0; index < 16; ++index) {
      MmlChannel& channel = observed.m_channels[index];
      MmlChannel& twin = plain.m_channels[index];
      IgnoredBytesRecorder recorder(song, static_cast<int32_t>(channel.text - song.c_str()));
      MmlInterpreter<IgnoredBytesRecorder> interpreter(observed, recorder);
      // Step by step as the clock does; the observed interpreter and playback's StepChannel must
      // leave the same state after every command.
      // The checker follows a channel this far (loops with large counts replay checked text).
      const int64_t cap = std::max<int64_t>(int64_t{1} << 18, int64_t{4} * channel.length);
      int64_t commands = 0;
      while (channel.position < channel.length) {
        int32_t stepCommands = 0;
        bool complete = false;
        while (!complete && stepCommands < CMmlSequencer::kStepCommandBudget) {
          complete = interpreter.Step(channel);
          const bool twinComplete = plain.StepChannel(twin);
          ASSERT_EQ(complete, twinComplete);
          ASSERT_EQ(channel.position, twin.position);
          ASSERT_EQ(channel.countdown, twin.countdown);
          ASSERT_EQ(channel.octave, twin.octave);
          ASSERT_EQ(channel.volume, twin.volume);
          ASSERT_EQ(channel.defaultLength, twin.defaultLength);
          ASSERT_EQ(channel.loopDepth, twin.loopDepth);
          ASSERT_EQ(observed.m_tempo, plain.m_tempo);
          ++stepCommands;
        }
        commands += stepCommands;
        if (!complete || commands > cap) break;  // a runaway step ends the channel
      }
      interpreterIgnored.insert(recorder.bytes.begin(), recorder.bytes.end());
    }

    std::set<int32_t> checkerIgnored;
    for (const SongDiagnostic& d : CheckSong(song, 16)) {
      if (d.kind != Kind::Ignored && d.kind != Kind::SwallowedCommand) continue;
      for (int32_t at = d.begin; at < d.end; ++at) checkerIgnored.insert(at);
      for (const SongDiagnostic::Span& other : d.others) {
        for (int32_t at = other.begin; at < other.end; ++at) checkerIgnored.insert(at);
      }
    }
    ASSERT_EQ(checkerIgnored, interpreterIgnored) << song;
  }
}

// The checker's idea of a command byte and the interpreter's are one table: every byte the
// interpreter hands to Ignored is no command, and every other single byte is one (or a blank,
// a lead byte, or the end of the text).
class IgnoredCalls : public orvel::sequencer::NoObserver {
 public:
  void Ignored(const MmlChannel&, int32_t) { ++ignored; }
  int ignored = 0;
};

TEST(SongCheckTest, CommandBytesAreTheInterpretersCommands) {
  for (int value = 1; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    if (orvel::sequencer::IsBlank(byte) || orvel::sequencer::IsLeadByte(byte) || byte == ':')
      continue;
    const std::string song(1, static_cast<char>(byte));
    CMmlSequencer sequencer;
    sequencer.m_channelCount = 1;
    sequencer.StartSong(song.c_str());
    IgnoredCalls calls;
    MmlInterpreter<IgnoredCalls> interpreter(sequencer, calls);
    interpreter.Step(sequencer.m_channels[0]);
    EXPECT_EQ(orvel::sequencer::IsCommandByte(byte), calls.ignored == 0) << value;
  }
}

TEST(SongCheckTest, AnotherDialectIsNamedAtItsFirstMark) {
  struct Case {
    std::string text;
    const char* dialect;  // "" for our own
    int32_t begin;
    int32_t end;
  } cases[] = {
      {"T120 O3 L8 CDE P4 EDC P2 C", "qbasic", 15, 17},
      {"T120 L8 MS CDE P8. C", "qbasic", 8, 10},
      {"10 PLAY \"T120 CDE\"", "qbasic", 3, 7},
      {"MML@t120l8o4cde,o3g4;", "mmlat", 0, 4},
      {"#title Song\r\nA t120 cde\r\nB o3 c\r\n", "chip", 0, 6},
      {"A t120 o4 cde\nB o3 cde\n", "chip", 0, 1},
      {"o4 c4 d ; verse\n", "chip", 8, 9},
      {"o4 c4+16 d", "chip", 3, 8},
      {"o4 c4^8 d", "chip", 3, 7},
      {"v12 c v10 d r", "chip", 0, 3},
      {"c4&c8 d", "chip", 2, 3},
      // Ours: pans with signs or '=', several channels, loud volumes, one part letter line.
      {"T120 L8 P4 C P-20 D", "", 0, 0},
      {"P4 C R:P8 D R", "", 0, 0},
      {"V90 C V80 D", "", 0, 0},
      {"V12 C R", "", 0, 0},
      {"A t120 cde", "", 0, 0},
      {"C D E F\r\nG A B R\r\n", "", 0, 0},
      {"\x83P4 C \x83V1 D \x83V2 R", "", 0, 0},  // trail bytes 'P' and 'V' of katakana
      {"L4 O=2 V=100 P=0\r\nCrDrErFrGrArBr<Cr\r\n:\r\nL8 O=0\r\n[C<C>]16\r\n", "", 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<DialectMark> mark = FindDialectMark(c.text, CheckLanguage::English);
    if (*c.dialect == '\0') {
      EXPECT_FALSE(mark.has_value()) << c.text << ": " << mark->message;
      continue;
    }
    ASSERT_TRUE(mark.has_value()) << c.text;
    EXPECT_STREQ(mark->dialect, c.dialect) << c.text;
    EXPECT_EQ(mark->begin, c.begin) << c.text;
    EXPECT_EQ(mark->end, c.end) << c.text;
    EXPECT_NE(mark->message.find(std::string("orvel-render --convert ") + c.dialect),
              std::string::npos)
        << mark->message;
  }
}

TEST(SongCheckTest, DemoSongLooksLikeOurOwn) {
  EXPECT_FALSE(FindDialectMark(ReadFile(ORVEL_DEMO_SONG), CheckLanguage::English).has_value());
}

TEST(SongCheckTest, WarningsOfOneKindOnALineComeAsOneThatKeepsEveryPlace) {
  const std::vector<SongDiagnostic> diagnostics = CheckSong("x C y\r\nz R", 4);
  ASSERT_EQ(diagnostics.size(), 2u) << FormatDiagnostics("song", diagnostics);
  EXPECT_EQ(diagnostics[0].message, "'x' is not a command: ignored; 1 more like it on this line");
  EXPECT_EQ(diagnostics[0].begin, 0);
  EXPECT_EQ(diagnostics[0].end, 1);
  ASSERT_EQ(diagnostics[0].others.size(), 1u);
  EXPECT_EQ(diagnostics[0].others[0].begin, 4);
  EXPECT_EQ(diagnostics[0].others[0].end, 5);
  // The next line's are its own.
  EXPECT_EQ(diagnostics[1].line, 2);
  EXPECT_TRUE(diagnostics[1].others.empty());
}

TEST(SongCheckTest, AStoppedCheckGivesNothingAndStopsAtOnce) {
  std::string song;
  for (int i = 0; i < 2000; ++i) song += "C x R ";
  const std::vector<SongDiagnostic> whole = CheckSong(song, 4);
  int asked = 0;
  const auto never = [&asked] {
    ++asked;
    return false;
  };
  const std::optional<std::vector<SongDiagnostic>> unstopped =
      CheckSongUnlessStopped(song, 4, CheckLanguage::English, never);
  ASSERT_TRUE(unstopped.has_value());
  EXPECT_EQ(FormatDiagnostics("s", *unstopped), FormatDiagnostics("s", whole));
  EXPECT_GE(asked, 4000);  // at least once per step: a note and a rest each time
  for (const int after : {1, 2, 100, asked - 1}) {
    int calls = 0;
    const auto stopAfter = [&calls, after] { return ++calls > after; };
    EXPECT_FALSE(CheckSongUnlessStopped(song, 4, CheckLanguage::English, stopAfter).has_value())
        << after;
    EXPECT_EQ(calls, after + 1) << "asked again after it said stop";
  }
}

TEST(SongCheckTest, MessagesAreAsciiInEnglishAndCodePage932InJapanese) {
  for (const res::CheckTextEntry& entry : res::kCheckTexts) {
    EXPECT_TRUE(std::all_of(entry.english.begin(), entry.english.end(), [](char c) {
      return c >= 0x20 && c < 0x7F;
    })) << entry.english;
    const bool wordOnly = entry.id == res::CheckText::Is || entry.id == res::CheckText::Are;
    EXPECT_EQ(entry.japanese.empty(), wordOnly) << entry.english;
    // Every byte a character of the code page: nothing decodes to an escaped byte.
    const std::u16string decoded = DecodeCp932(entry.japanese);
    EXPECT_TRUE(std::none_of(decoded.begin(), decoded.end(), [](char16_t c) {
      return c >= 0xD800 && c <= 0xDFFF;
    })) << entry.english;
  }
  std::mt19937 random(77);
  for (int i = 0; i < 300; ++i) {
    const std::string song = RandomSong(random, true);
    const std::vector<SongDiagnostic> english = CheckSong(song, 4, CheckLanguage::English);
    const std::vector<SongDiagnostic> japanese = CheckSong(song, 4, CheckLanguage::Japanese);
    ASSERT_EQ(english.size(), japanese.size()) << song;
    for (std::size_t k = 0; k < english.size(); ++k) {
      EXPECT_EQ(english[k].begin, japanese[k].begin);
      EXPECT_EQ(english[k].kind, japanese[k].kind);
      const std::u16string decoded = DecodeCp932(japanese[k].message);
      EXPECT_TRUE(std::none_of(decoded.begin(), decoded.end(), [](char16_t c) {
        return c >= 0xD800 && c <= 0xDFFF;
      })) << japanese[k].message;
    }
  }
}

TEST(SongCheckTest, LanguageFollowsTheLocaleVariables) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    CheckLanguage expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, CheckLanguage::English},
      {nullptr, nullptr, "ja_JP.UTF-8", CheckLanguage::Japanese},
      {nullptr, "ja_JP.eucJP", "en_US.UTF-8", CheckLanguage::Japanese},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", CheckLanguage::English},
      {"", "", "ja", CheckLanguage::Japanese},
      {"", "en_GB", "ja_JP", CheckLanguage::English},
      {nullptr, nullptr, "jv_ID", CheckLanguage::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckLanguageOfLocale(c.all, c.messages, c.lang), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
