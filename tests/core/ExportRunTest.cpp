// The export's worker without a window: the file it writes, its end said once, a cancel that
// leaves nothing, and the progress shown.
#include "app/core/ExportRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TempDir.h"

namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ExportJob JobFor(const TempDir& temp, const char* name, const char* song) {
  ExportJob job;
  job.song = song;
  job.profileName = temp.File("none.ini");  // no settings file: the built-in voices
  job.path = temp.File(name);
  return job;
}

TEST(ExportRun, WritesTheFileAndSaysItsEndOnce) {
  const TempDir temp;
  std::atomic<int> ended{0};
  ExportRun run;
  ASSERT_TRUE(run.Start(JobFor(temp, "a.wav", "T240 L8 CDEC:O3 GGGG"), [&ended] { ++ended; }));
  EXPECT_FALSE(run.Start(JobFor(temp, "b.wav", "C"), nullptr));  // one at a time
  const ExportOutcome outcome = run.Join();
  EXPECT_EQ(outcome.end, ExportEnd::Written);
  EXPECT_EQ(ended.load(), 1);
  EXPECT_FALSE(run.Running());
  EXPECT_GT(run.CallsDone(), 0);
  const std::string written = Bytes(temp.Path() / "a.wav");
  ASSERT_GT(written.size(), 44u);
  EXPECT_EQ(written.substr(0, 4), "RIFF");
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "b.wav"));

  // Again, with the second channel not heard: another file.
  ExportJob quieter = JobFor(temp, "c.wav", "T240 L8 CDEC:O3 GGGG");
  quieter.audibleChannels = 0xFFFD;
  ASSERT_TRUE(run.Start(quieter, nullptr));
  EXPECT_EQ(run.Join().end, ExportEnd::Written);
  EXPECT_NE(Bytes(temp.Path() / "c.wav"), written);
}

TEST(ExportRun, ACancelStopsTheRenderAndLeavesNoFile) {
  const TempDir temp;
  ExportJob job = JobFor(temp, "long.wav", "T120 L4 [CDEC]");  // loops forever
  job.length.seconds = 24 * 3600.0;
  ExportRun run;
  ASSERT_TRUE(run.Start(job, nullptr));
  run.Cancel();
  EXPECT_EQ(run.Join().end, ExportEnd::Cancelled);
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST(ExportRun, AFailureGivesTheSystemsCode) {
  const TempDir temp;
  ExportRun run;
  ASSERT_TRUE(run.Start(JobFor(temp, "missing/a.wav", "C"), nullptr));
  const ExportOutcome outcome = run.Join();
  EXPECT_EQ(outcome.end, ExportEnd::Failed);
  EXPECT_NE(outcome.systemError, 0);
}

TEST(ExportRun, ProgressIsShownInPerMille) {
  struct Case {
    std::int64_t done, expected;
    int shown;
  } cases[] = {{0, 0, 0},        {5, 0, 0},        {0, 100, 0},  {50, 100, 500},
               {100, 100, 1000}, {150, 100, 1000}, {-3, 100, 0}, {1, 3, 333}};
  for (const Case& c : cases)
    EXPECT_EQ(ExportProgressPerMille(c.done, c.expected), c.shown) << c.done << "/" << c.expected;
}

}  // namespace
