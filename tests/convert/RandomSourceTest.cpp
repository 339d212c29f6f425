// Any text of any dialect converts into a song the engine plays to its end: plain ASCII, at
// most 16 channels, no channel ending in blanks or commands after its last sound (which would
// sound its last note once more), and every report at a place inside the source.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "convert/Convert.h"
#include "sequencer/MmlSequencer.h"

namespace {

struct Silent {
  void RequestPlay(int32_t, int32_t, int32_t, int32_t) {}
  void StopSlot(int32_t) {}
};

std::string RandomText(std::mt19937& random, Dialect dialect) {
  static const std::string pieces[] = {
      "c",    "d+", "e-",   "f#",      "g",    "a",       "b",        "r",
      "p",    "n",  "l",    "o",       "t",    "v",       "m",        "x",
      "q",    "@",  "<",    ">",       "&",    "^",       ".",        "[",
      "]",    "|",  ":",    ";",       ",",    "=",       "\"",       "#",
      " ",    "\n", "\r\n", "0",       "1",    "4",       "8",        "16",
      "32",   "64", "3",    "99",      "255",  "1000000", "\x82\xa0", "\xe6\x9b\xb2",
      "\xff", "A ", "B ",   "PLAY \"", "MML@", "#title ", "L",        "MN",
      "MS",   "ML"};
  std::string text = dialect == Dialect::MmlAt ? "MML@" : "";
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 120);
  for (int i = count(random); i > 0; --i) text += pieces[pick(random)];
  return text;
}

TEST(RandomSourceTest, EveryConvertedSongPlaysToItsEnd) {
  std::mt19937 random(18);
  for (const Dialect dialect : {Dialect::QBasic, Dialect::MmlAt, Dialect::Chip}) {
    for (int round = 0; round < 300; ++round) {
      const std::string source = RandomText(random, dialect);
      SCOPED_TRACE(source);
      const Conversion conversion = ConvertSong(source, dialect);
      const std::string& song = conversion.song;
      for (const char c : song) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << song;
      int channels = 0;
      for (std::size_t begin = 0; begin <= song.size(); ++channels) {
        std::size_t end = song.find(':', begin);
        if (end == std::string::npos) end = song.size();
        std::string channel = song.substr(begin, end - begin);
        if (channel.rfind("\r\n", 0) == 0) channel.erase(0, 2);
        if (!channel.empty()) {
          EXPECT_NE(std::string("CDEFGAB+-R").find(channel.back()), std::string::npos) << song;
        }
        begin = end + 1;
      }
      EXPECT_LE(channels, 16);
      int32_t lines = 1;
      for (char c : source) lines += c == '\n' ? 1 : 0;
      for (const ConversionNote& note : conversion.report) {
        EXPECT_GE(note.line, 1);
        EXPECT_LE(note.line, lines);
        EXPECT_GE(note.column, 1);
        EXPECT_FALSE(ConversionMessage(note, MessageLanguage::English).empty());
        EXPECT_FALSE(ConversionMessage(note, MessageLanguage::Japanese).empty());
      }
      CMmlSequencer sequencer;
      sequencer.m_channelCount = 16;
      sequencer.StartSong(song.c_str());
      Silent sound;
      int64_t calls = 0;
      while (calls < 2'000'000 && !sequencer.AllDrivenChannelsEnded()) {
        sequencer.Tick(sound);
        ++calls;
      }
      EXPECT_TRUE(sequencer.AllDrivenChannelsEnded());
    }
  }
}

}  // namespace
