// Which copy of the hot loops the mixer runs, and the switch that forces the plain one. Each
// case runs in a fresh process, since the choice is made once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mixer/CpuFeatures.h"

namespace {

TEST(CodePath, PlainSwitchForcesThePlainLoops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("ORVEL_MIXER_PLAIN", "1", 1);
        std::exit(UseAvx2Fma() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CodePath, WithoutTheSwitchTheProcessorDecides) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* value : {static_cast<const char*>(nullptr), "0", ""}) {
    EXPECT_EXIT(
        {
          if (value) {
            ::setenv("ORVEL_MIXER_PLAIN", value, 1);
          } else {
            ::unsetenv("ORVEL_MIXER_PLAIN");
          }
          std::exit(UseAvx2Fma() == ProcessorHasAvx2Fma() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (value ? value : "(unset)");
  }
}

// Says in the test report which copy this run checked.
TEST(CodePath, ThisRunsLoops) {
  RecordProperty("avx2_fma", UseAvx2Fma() ? "yes" : "no");
  EXPECT_TRUE(!UseAvx2Fma() || ProcessorHasAvx2Fma());
}

}  // namespace
