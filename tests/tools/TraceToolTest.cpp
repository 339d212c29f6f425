// orvel-render --trace end to end: a song file in, the exact lines out, and the tool's errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

using tests::Quoted;
using tests::RunTool;
using tests::Slurp;
using tests::ToolRun;

// Runs orvel-render as a process of its own and compares its exit code, standard output and
// standard error with what a song must yield. The song comes from a file made by WriteSong or,
// with the argument "-", from the bytes Run passes as standard input. An output line starts with
// the number of the call at which a channel plays or stops, so the expected texts fix the timing
// as well as the notes.
class TraceToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

  fs::path WriteSong(const std::string& name, const std::string& bytes) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the tool with the arguments (already quoted as needed) and stdin from the bytes.
  ToolRun Run(const std::string& arguments, const std::string& stdinBytes = "") {
    return RunTool(m_dir, ORVEL_RENDER_PATH, arguments, stdinBytes);
  }

  // Members are built in the order declared, so m_temp must stay above m_dir, which refers to its
  // path.
  TempDir m_temp;
  const fs::path& m_dir = m_temp.Path();
};

TEST_F(TraceToolTest, PrintsEveryCallOfASongFile) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  const ToolRun run = Run("--trace " + Quoted(song.string()));
  EXPECT_EQ(run.exitCode, 0);
  // A quarter note takes 36 calls here: 3, 39, 75, then the stop at 111. The last field rises by
  // about 1.12 from note to note, a whole tone.
  EXPECT_EQ(run.out,
            "3 play 0 -15 0 11168\n"
            "3 stop 1\n"
            "3 stop 2\n"
            "3 stop 3\n"
            "39 play 0 -15 0 12528\n"
            "75 play 0 -15 0 14080\n"
            "111 stop 0\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(TraceToolTest, ReadsStandardInputAndHonoursCallsAndChannels) {
  const ToolRun run = Run("--trace --calls 40 --channels 2 -", "T300 L4 Q5 C:V100 P-63 O4 A");
  EXPECT_EQ(run.exitCode, 0);
  // Q5 stands in channel 0 alone and cuts its 12 calls to 7 (12 * 5 / 8, rounded down). T300 holds
  // for both channels: A also lasts 12 calls, 3 to 15.
  EXPECT_EQ(run.out,
            "3 play 0 -15 0 11168\n"
            "3 play 1 -1 -9954 75136\n"
            "10 stop 0\n"
            "15 stop 1\n");
}

TEST_F(TraceToolTest, ChannelCountFollowsTheSettingsRule) {
  struct Case {
    const char* channels;
    std::size_t lines;
  } cases[] = {{"16", 16}, {"17", 15}, {"99999999999999999999", 15}, {"1", 1}, {"0", 0}, {"-3", 0}};
  for (const Case& c : cases) {
    const ToolRun run = Run(std::string("--trace --channels ") + c.channels + " -", "");
    EXPECT_EQ(run.exitCode, 0) << c.channels;
    std::istringstream lines(run.out);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      EXPECT_EQ(line, "3 stop " + std::to_string(count)) << c.channels;
    }
    // The loop sees just the lines that were printed, so this count is what catches missing ones.
    EXPECT_EQ(count, c.lines) << c.channels;
  }
}

// The length 16 is needed to carry the NUL and the ":D" after it. Were they read, channel 2 would
// play a D instead of stopping at call 3.
TEST_F(TraceToolTest, SongEndsAtItsFirstNulAndRunawayLoopsEnd) {
  // Channel 1's runaway loop ends it at once; its last T120 stands, so C's 12 ticks take 30 calls.
  const ToolRun run = Run("--trace --channels 3 -", std::string("T300 C:[T120]\0:D", 16));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "3 play 0 -15 0 11168\n"
            "3 stop 1\n"
            "3 stop 2\n"
            "33 stop 0\n");
  EXPECT_EQ(run.err, "");
}

// An endless song is traced as far as it is rendered: its loop twice (or --loops times), the
// call that would begin the next pass left out; a song that ends, whole, past the ten minutes
// that once cut every trace. At T300 '[C]' plays a whole note every 48 calls from call 3.
TEST_F(TraceToolTest, EndlessSongsTraceTheirLoopsAndEndingSongsTraceWhole) {
  struct Case {
    const char* options;
    const char* song;
    const char* lastLine;
    bool said;  // the loop is named on stderr
  } cases[] = {
      {"", "T300 L1 [C]", "51 play 0 -15 0 11168\n", true},
      {"--loops 3", "T300 L1 [C]", "99 play 0 -15 0 11168\n", true},
      {"--seconds 1", "T300 L1 [C]", "51 play 0 -15 0 11168\n", false},
      // Thirty whole notes at T10 (a tick every 30 calls, the first at call 30) take 43200
      // calls; the last stop comes with the call after.
      {"", "T10 L1 [C]30", "43233 stop 0\n", false},
  };
  for (const Case& c : cases) {
    const ToolRun run = Run(std::string("--trace --channels 1 ") + c.options + " -", c.song);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), c.lastLine)
        << c.options << " " << c.song;
    EXPECT_EQ(run.err.find("loops forever") != std::string::npos, c.said) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.said ? 1 : 0) << run.err;
  }
}

// The version is the project's (the package and the metadata carry the same); neither it nor the
// help needs a song, and either wins over the other options.
TEST_F(TraceToolTest, VersionAndHelpNeedNoSong) {
  const std::string version = std::string("orvel-render ") + ORVEL_PROJECT_VERSION + "\n";
  for (const char* arguments :
       {"--version", "--trace --calls 3 --version", "--version -o x.wav -"}) {
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments;
    EXPECT_EQ(run.out, version) << arguments;
    EXPECT_EQ(run.err, "") << arguments;
  }
  const ToolRun help = Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: orvel-render ", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_FALSE(fs::exists(m_dir / "x.wav"));
}

TEST_F(TraceToolTest, BadInputGivesOneLineAndAFailure) {
  const std::string missing = (m_dir / "missing.mml").string();
  struct Case {
    std::string arguments;
    std::string mentions;
  } cases[] = {
      {"--trace " + Quoted(missing), "missing.mml"},
      {"--trace " + Quoted(m_dir.string()), m_dir.filename().string()},
      {"--trace --calls x -", "--calls"},
      {"--trace --calls -1 -", "--calls"},
      {"--trace --channels -", "--channels"},
      {"--trace --bogus -", "--bogus"},
      {"--trace", "no song"},
      {"--trace a.mml b.mml", "b.mml"},
  };
  for (const Case& c : cases) {
    // Standard input is empty here, which is a valid song, so the cases with "-" can fail through
    // their options alone.
    const ToolRun run = Run(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1)
        << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.arguments << ": " << run.err;
  }
}

}  // namespace
