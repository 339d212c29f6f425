#include "app/core/ReferenceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/DialogCore.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"

namespace {

const std::string kRule(38, '-');

std::string Fixture(const char* name) {
  const std::string bytes = ReadBytes(std::string(ORVEL_CORE_FIXTURES) + "/" + name);
  if (bytes.empty()) ADD_FAILURE() << "missing fixture " << name;
  return bytes;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));  // an unterminated last line: the tests catch it
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The default fixture with its voice lines and channel-count figure replaced.
std::string ExpectedFor(int channels, const std::string& voiceLines) {
  std::string text = Fixture("reference_default.txt");
  const std::string defaultVoices =
      "ch00-0:WAVE_PSG1\r\nch01-0:WAVE_PSG1\r\nch02-0:WAVE_PSG1\r\nch03-0:WAVE_NOISE1\r\n";
  const auto voices = text.find(defaultVoices);
  EXPECT_NE(voices, std::string::npos);
  text.replace(voices, defaultVoices.size(), voiceLines);
  const std::string figure = Utf8ToCp932("・最大チャンネル数 ");
  const auto at = text.find(figure + "4\r\n");
  EXPECT_NE(at, std::string::npos);
  text.replace(at + figure.size(), 1, std::to_string(channels));
  return text;
}

class ReferenceTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSoundDevice::Install();
    ASSERT_TRUE(m_core.InitSoundDevice(DummyWindow()));
  }
  void TearDown() override { FakeSoundDevice::Uninstall(); }

  std::string Build() {
    m_core.BuildReferenceAndLoadSettings();
    return m_core.Reference().str();
  }

  TempWorkingDirectory m_directory;
  DialogCore m_core;
};

TEST_F(ReferenceTextTest, DefaultSettingsMatchTheFixtureByteForByte) {
  EXPECT_EQ(Build(), Fixture("reference_default.txt"));
}

TEST_F(ReferenceTextTest, LinesReadAsTheirUnicodeTexts) {
  const std::vector<std::string> lines = SplitLines(Build());
  ASSERT_EQ(lines.size(), 85u + 4u);
  struct LineCase {
    std::size_t number;  // counted over the whole text, voice lines included
    const char* utf8;
  };
  const LineCase cases[] = {
      {1, "--------------------------------------"},
      {2, "■コマンド一覧"},
      {4, ""},
      {16, "O=0～O=5 直接数値"},
      {18, "< 1つ上げる"},
      {24, "K-48 ～K+24 相対変化"},
      {28, "L1  全音符"},
      {43, "V=0  ～V=100 直接数値"},
      {55, "※回数=0で無限ループ"},
      {68, "スペース/タブ/改行/全角文字"},
      {70, "■チャンネルごとの音色"},
      {72, "ch00-0:WAVE_PSG1"},
      {75, "ch03-0:WAVE_NOISE1"},
      {77, "■その他の情報"},
      {79, "・最大チャンネル数 4"},
      {80, "・ループの入れ子 16 段"},
      {81, "・更新周期 16 ms"},
      {82, "・全音符の内部数値 L1=48"},
      {84, "■開発"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(lines[c.number - 1], Utf8ToCp932(c.utf8));
  }
  // The full-width tilde is the pair 0x81 0x60 of code page 932.
  EXPECT_EQ(lines[15].substr(3, 2), "\x81\x60");
}

TEST_F(ReferenceTextTest, EndsWithTheDevelopmentBlockAndOneLineEnd) {
  const std::string text = Build();
  const std::string tail =
      "--------------------------------------\r\n"
      "Orvel - MML tune player\r\n"
      "orvel@example.org\r\n"
      "Copyright (C) 2026 the Orvel developers\r\n"
      "https://orvel.example.org/\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ReferenceTextTest, NoChannelsGiveNoVoiceLines) {
  WriteBytes("Orvel.ini", "[STATUS]\r\nTOTAL_CH=0\r\n");
  const std::string text = Build();
  EXPECT_EQ(text, ExpectedFor(0, ""));
  // The empty line after the voice list follows the rule line under the voice heading at once.
  EXPECT_NE(text.find(Utf8ToCp932("■チャンネルごとの音色\r\n") + kRule + "\r\n\r\n"),
            std::string::npos);
}

TEST_F(ReferenceTextTest, NegativeChannelCountIsShownAsRead) {
  WriteBytes("Orvel.ini", "[STATUS]\r\nTOTAL_CH=-3\r\n");
  EXPECT_EQ(Build(), ExpectedFor(-3, ""));
}

TEST_F(ReferenceTextTest, SixteenChannelsGiveSixteenVoiceLines) {
  WriteBytes("Orvel.ini", "[STATUS]\r\nTOTAL_CH=16\r\n");
  std::string voices;
  for (int c = 0; c < 15; ++c) {
    voices += "ch" + std::string(c < 10 ? "0" : "") + std::to_string(c) + "-0:WAVE_PSG1\r\n";
  }
  voices += "ch15-0:WAVE_NOISE1\r\n";
  EXPECT_EQ(Build(), ExpectedFor(16, voices));
}

TEST_F(ReferenceTextTest, BuildingPutsTheDemoSongInPlace) {
  Build();
  EXPECT_EQ(m_core.Song().size(), 94);
  EXPECT_TRUE(m_core.Song().view().starts_with("L4 O=2 V=100 P=0\r\n"));
}

}  // namespace
