// The window's export when the program is ended by SIGTERM or SIGHUP (a logout, a kill): the
// hidden temporary beside the export's file is removed, no file is left under its name, and the
// program ends by the signal as before.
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

bool TemporaryWritten(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::error_code error;
    if (entry.path().filename().string().rfind(".x.wav.", 0) == 0 &&
        fs::file_size(entry.path(), error) > 0 && !error)
      return true;
  }
  return false;
}

class ExportSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ExportSignalTest, LeavesNothingOfTheExportBehind) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const fs::path folder = dir.Path() / "songs";
  fs::create_directory(folder);
  tests::SpawnedProcess window(ORVEL_EXPORT_SIGNAL_HELPER, {folder.string()}, dir.File("out.txt"),
                               dir.File("err.txt"));
  ASSERT_TRUE(window.Started());
  ASSERT_TRUE(tests::WaitFor([&] { return TemporaryWritten(folder); }, 60))
      << tests::Slurp(dir.Path() / "err.txt");
  ASSERT_TRUE(window.Running());
  ASSERT_TRUE(window.Signal(GetParam()));
  const std::optional<int> status = window.Ended(30);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam()) << *status;
  EXPECT_EQ(Names(folder), std::vector<std::string>{}) << tests::Slurp(dir.Path() / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(Signals, ExportSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
