#pragma once
// A test of orvel-render as a person runs it from a terminal: in a temporary folder of its own
// (so that it names files as they are given), with the locale's variables under the test's hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace tests {

class ToolInFolder : public ::testing::Test {
 protected:
  // The messages' language follows the locale: English unless a test asks otherwise.
  void SetUp() override {
    ASSERT_FALSE(m_dir.empty());
    SetLocale("C");
  }
  void TearDown() override { SetLocale(nullptr); }

  // The tool decides by LC_ALL, LC_MESSAGES and LANG: carrier holds name, the others are empty;
  // nullptr unsets all three.
  static void SetLocale(const char* name, std::string_view carrier = "LC_ALL") {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (name == nullptr) {
        unsetenv(variable);
      } else {
        setenv(variable, carrier == variable ? name : "", 1);
      }
    }
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  ToolRun Run(const std::string& arguments, const std::string& stdinBytes = "") {
    return RunTool(m_dir, ORVEL_RENDER_PATH, arguments, stdinBytes);
  }

  TempDir m_temp;
  const std::filesystem::path& m_dir = m_temp.Path();
};

}  // namespace tests
