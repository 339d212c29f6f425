// orvel-render --ini FILE: channel count and voices as the settings file gives them, never written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/core/CoreTestSupport.h"

namespace {

namespace fs = std::filesystem;

// What one run of orvel-render left behind. exitCode is -1 when the program did not exit normally,
// for example when a signal ended it.
struct RenderRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the program through the shell in the current directory, so the caller needs a
// TempWorkingDirectory. The arguments are not quoted; the shell splits them. Both output files are
// read and then removed, so they do not linger among the files a test looks at.
RenderRun RunRender(const std::string& arguments) {
  const std::string command =
      std::string("'") + ORVEL_RENDER_PATH + "' " + arguments + " >render.out 2>render.err";
  const int status = std::system(command.c_str());
  RenderRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes("render.out"),
                ReadBytes("render.err")};
  fs::remove("render.out");
  fs::remove("render.err");
  return run;
}

// The space after the number keeps slot 1 from matching " play 15 ".
bool PlaysSlot(const std::string& trace, int slot) {
  return trace.find(" play " + std::to_string(slot) + " ") != std::string::npos;
}

// Sixteen channels, each with one note.
const char* const kSixteenChannelSong = "T300 L=4 C:C:C:C:C:C:C:C:C:C:C:C:C:C:C:C";

// lastPlayedSlot is the highest slot that may appear in the trace, or -1 when no slot may.
struct CountCase {
  const char* label;
  const char* ini;
  const char* extra;  // more options
  int lastPlayedSlot;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

class RenderIniCountTest : public ::testing::TestWithParam<CountCase> {
 protected:
  TempWorkingDirectory m_directory;
};

TEST_P(RenderIniCountTest, TraceDrivesTheChannelsTheFileGives) {
  const CountCase& c = GetParam();
  WriteBytes("song.mml", kSixteenChannelSong);
  WriteBytes("settings.ini", c.ini);
  const RenderRun run =
      RunRender(std::string("--trace --calls 4 --ini settings.ini ") + c.extra + " song.mml");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // For -1 only the check below applies, and it then asks for slot 0.
  if (c.lastPlayedSlot >= 0) {
    EXPECT_TRUE(PlaysSlot(run.out, c.lastPlayedSlot)) << run.out;
  }
  EXPECT_FALSE(PlaysSlot(run.out, c.lastPlayedSlot + 1)) << run.out;
  EXPECT_EQ(ReadBytes("settings.ini"), c.ini);
}

// 17 is out of range and falls back to 15 channels, so slot 14 is the last. Without TOTAL_CH there
// are four channels, ending at slot 3. --channels 6 wins over the file's 2, ending at slot 5.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderIniCountTest,
    ::testing::Values(CountCase{"One", "[STATUS]\r\nTOTAL_CH=1\r\n", "", 0},
                      CountCase{"Sixteen", "[STATUS]\r\nTOTAL_CH=16\r\n", "", 15},
                      CountCase{"Seventeen", "[STATUS]\r\nTOTAL_CH=17\r\n", "", 14},
                      CountCase{"Zero", "[STATUS]\r\nTOTAL_CH=0\r\n", "", -1},
                      CountCase{"Absent", "[VOICE0]\r\n00=x.wav\r\n", "", 3},
                      CountCase{"ChannelsOption", "[STATUS]\r\nTOTAL_CH=2\r\n", "--channels 6", 5}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(RenderIni, VoicesComeFromTheFileWhichIsNeverWritten) {
  TempWorkingDirectory directory;
  WriteBytes("song.mml", "T300 L=8 C");
  WriteBytes("voice.wav", MakeWave(4000));
  const std::string ini = "[STATUS]\r\nTOTAL_CH=1\r\n[VOICE0]\r\n00=voice.wav\r\n";
  WriteBytes("settings.ini", ini);
  // Taken before the runs, so that rewriting the file with the same bytes can show up too.
  const auto before = fs::last_write_time("settings.ini");

  // The same song and call count without --ini, so a difference in the sound has to come from the
  // settings file.
  ASSERT_EQ(RunRender("--calls 20 -o built-in.wav song.mml").exitCode, 0);
  const RenderRun run = RunRender("--calls 20 --ini settings.ini -o from-ini.wav song.mml");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(ReadBytes("from-ini.wav"), ReadBytes("built-in.wav"));
  EXPECT_EQ(ReadBytes("settings.ini"), ini);
  EXPECT_EQ(fs::last_write_time("settings.ini"), before);
  // The dialog's own settings and song files must not appear as a side effect either.
  EXPECT_FALSE(fs::exists("Orvel.ini"));
  EXPECT_FALSE(fs::exists("Orvel.mml"));
}

TEST(RenderIni, AMissingSettingsFileIsAClearError) {
  TempWorkingDirectory directory;
  WriteBytes("song.mml", "C");
  const RenderRun run = RunRender("--trace --ini missing.ini song.mml");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("missing.ini"), std::string::npos) << run.err;
  // The trace goes to standard output, so an empty one shows that the run stopped before playing.
  EXPECT_TRUE(run.out.empty());
  EXPECT_FALSE(fs::exists("missing.ini"));
}

}  // namespace
