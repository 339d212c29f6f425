// orvel-render -o OUT ended by a signal in the middle of a render: Ctrl+C, a kill or a closed
// terminal leave neither the hidden temporary beside OUT nor a partial OUT, an existing OUT stays
// as it was, and the process ends by that signal as it would have anyway.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The size of the temporary a render of out is writing, 0 while there is none.
std::uintmax_t TemporarySize(const fs::path& dir, const std::string& out) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.rfind("." + out + ".", 0) == 0) {
      std::error_code error;
      const std::uintmax_t size = fs::file_size(entry.path(), error);
      return error ? 0 : size;
    }
  }
  return 0;
}

struct SignalCase {
  int signal;
  const char* out;
  bool existing;  // an older OUT is there before the render
};

class RenderSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(RenderSignalTest, LeavesNothingBehindAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string song = dir.Write("song.mml", "T300 L16 [CDEFGAB>]0");
  if (c.existing) dir.Write(c.out, "older");
  const fs::path logs = dir.Path() / "logs";
  fs::create_directory(logs);
  // Far longer than the test waits: the render is surely still writing when the signal comes.
  tests::SpawnedProcess render(
      ORVEL_RENDER_PATH, {"--rate", "1000", "--calls", "1000000000", song, "-o", dir.File(c.out)},
      (logs / "out.txt").string(), (logs / "err.txt").string());
  ASSERT_TRUE(render.Started());
  // Audio already written to the temporary: the render is under way.
  ASSERT_TRUE(tests::WaitFor([&] { return TemporarySize(dir.Path(), c.out) > 0; }, 60))
      << tests::Slurp(logs / "err.txt");
  ASSERT_TRUE(render.Running());
  ASSERT_TRUE(render.Signal(c.signal));
  const std::optional<int> status = render.Ended(30);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;

  std::vector<std::string> expected = {"logs", "song.mml"};
  if (c.existing) expected.push_back(c.out);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.Path()), expected);
  if (c.existing) {
    EXPECT_EQ(tests::Slurp(dir.Path() / c.out), "older");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderSignalTest,
                         ::testing::Values(SignalCase{SIGINT, "x.wav", false},
                                           SignalCase{SIGTERM, "x.flac", false},
                                           SignalCase{SIGHUP, "x.wav", true},
                                           SignalCase{SIGTERM, "x.ogg", true}),
                         [](const ::testing::TestParamInfo<SignalCase>& param) {
                           std::string name = sigabbrev_np(param.param.signal);
                           name += std::string("_") + (param.param.existing ? "Over" : "New") +
                                   std::to_string(param.index);
                           return name;
                         });

}  // namespace
