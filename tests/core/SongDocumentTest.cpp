// The song as a document, the user's config folder and how the window's controls follow its size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/SongDocument.h"
#include "app/core/UserConfig.h"
#include "app/core/WindowLayout.h"

namespace {

TEST(SongDocument, CaptionPrefixNamesTheFileAndMarksChanges) {
  SongDocument document;
  document.Start("CDE");
  EXPECT_EQ(document.CaptionPrefix("CDE"), "") << "the start-up song as it was loaded";
  EXPECT_EQ(document.CaptionPrefix("CDEF"), "* - ");
  EXPECT_FALSE(document.AsksAtClose("CDEF")) << "Orvel.mml gets the text at close anyway";
  document.Opened("/home/u/songs/song.mml", "ABC");
  EXPECT_EQ(document.CaptionPrefix("ABC"), "song.mml - ");
  EXPECT_EQ(document.CaptionPrefix("ABCD"), "song.mml * - ");
  EXPECT_TRUE(document.AsksAtClose("ABCD"));
  EXPECT_FALSE(document.AsksAtClose("ABC"));
  document.Saved("/tmp/other.mml", "ABCD");
  EXPECT_EQ(document.CaptionPrefix("ABCD"), "other.mml - ");
  EXPECT_EQ(document.Path(), "/tmp/other.mml");
  document.Emptied();
  EXPECT_FALSE(document.Named());
  EXPECT_EQ(document.CaptionPrefix(""), "");
  EXPECT_FALSE(document.WouldLose("")) << "an empty editor has nothing to lose";
  EXPECT_TRUE(document.WouldLose("X"));
}

TEST(SongDocument, TheSongFilterAddsMmlToANameWithoutSuffix) {
  struct Case {
    const char* typed;
    bool songFilter;
    const char* written;
  };
  const Case cases[] = {
      {"/d/saved1", true, "/d/saved1.mml"},
      {"/d/saved1", false, "/d/saved1"},
      {"/d/a.txt", true, "/d/a.txt"},
      {"/d/a.MML", true, "/d/a.MML"},
      {"/d.x/saved", true, "/d.x/saved.mml"},
      {"saved", true, "saved.mml"},
      {"/d/", true, "/d/"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithSongSuffix(c.typed, c.songFilter), c.written) << c.typed << " " << c.songFilter;
  }
}

// XDG_CONFIG_HOME and HOME set for one test, and put back after.
class ConfigFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root =
        std::filesystem::temp_directory_path() /
        ("orvel-config-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Keep("XDG_CONFIG_HOME", savedXdg, hadXdg);
    Keep("HOME", savedHome, hadHome);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", savedXdg, hadXdg);
    Restore("HOME", savedHome, hadHome);
    std::filesystem::remove_all(root);
  }
  static void Keep(const char* name, std::string& value, bool& had) {
    const char* current = std::getenv(name);
    had = current != nullptr;
    if (had) value = current;
  }
  static void Restore(const char* name, const std::string& value, bool had) {
    if (had) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::filesystem::path root;
  std::string savedXdg, savedHome;
  bool hadXdg = false, hadHome = false;
};

TEST_F(ConfigFolder, TheFolderFollowsXdgConfigHomeOrTheHomeFolder) {
  struct Case {
    const char* xdg;  // null: unset
    std::string expected;
  };
  setenv("HOME", "/home/someone", 1);
  const Case cases[] = {{"/x/config", "/x/config/orvel"},
                        {"/x/config/", "/x/config/orvel"},
                        {nullptr, "/home/someone/.config/orvel"},
                        {"", "/home/someone/.config/orvel"},
                        {"relative", "/home/someone/.config/orvel"}};
  for (const Case& c : cases) {
    if (c.xdg != nullptr) {
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(UserConfigDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(ConfigFolder, RecentFilesKeepEightMostRecentFirstEachOnceInAFolderMadeForThem) {
  setenv("XDG_CONFIG_HOME", (root / "missing" / "config").c_str(), 1);
  RecentFiles recent;
  recent.Load();
  EXPECT_TRUE(recent.Paths().empty());
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(recent.Add("/songs/" + std::to_string(i) + ".mml"));
  ASSERT_TRUE(recent.Add("/songs/5.mml"));  // again: to the front, the old entry gone
  const std::vector<std::string> expected{"/songs/5.mml", "/songs/10.mml", "/songs/9.mml",
                                          "/songs/8.mml", "/songs/7.mml",  "/songs/6.mml",
                                          "/songs/4.mml", "/songs/3.mml"};
  EXPECT_EQ(recent.Paths(), expected);
  const std::filesystem::path file = root / "missing" / "config" / "orvel" / "recent";
  EXPECT_EQ(Read(file), RecentFiles::Text(expected));
  RecentFiles again;
  again.Load();
  EXPECT_EQ(again.Paths(), expected) << "read back as written";
  EXPECT_FALSE(again.Add("/songs/line\nbreak.mml"));
  EXPECT_EQ(again.Paths(), expected);
}

TEST(RecentFilesText, ParsingFoldsDuplicatesSkipsBlankLinesAndStopsAtEight) {
  EXPECT_EQ(RecentFiles::Parse("/a\r\n\n/b\n/a\n/c"), (std::vector<std::string>{"/a", "/b", "/c"}));
  std::string many;
  for (int i = 0; i < 12; ++i) many += "/" + std::to_string(i) + "\n";
  EXPECT_EQ(RecentFiles::Parse(many).size(), RecentFiles::kMax);
}

TEST_F(ConfigFolder, WindowSizeAndTogglesAreReadBackAsWritten) {
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  EXPECT_EQ(LoadWindowConfig(), WindowConfig{}) << "no file: the defaults";
  const WindowConfig config{900, 700, true, true, true, true};
  ASSERT_TRUE(SaveWindowConfig(config));
  EXPECT_EQ(LoadWindowConfig(), config);
  EXPECT_EQ(WindowConfig::Parse("width=abc\nheight=-5\nline_numbers=1\nnoise\n"),
            (WindowConfig{0, 0, true, false, false, false}));
}

TEST(WindowLayout, GrowingGivesTheSpaceToTheEditorAndThePanelOnly) {
  struct Case {
    GrowRole role;
    LayoutRect expected;  // of a control at 10, 20, 30 x 40 when the area grows by 101 x 50
  };
  const Case cases[] = {
      {GrowRole::Editor, {10, 20, 80, 90}},      {GrowRole::ButtonLeft, {10, 70, 30, 40}},
      {GrowRole::ButtonRight, {60, 70, 30, 40}}, {GrowRole::ButtonFrame, {10, 70, 80, 40}},
      {GrowRole::Divider, {60, 20, 30, 90}},     {GrowRole::PanelTop, {60, 20, 30, 40}},
      {GrowRole::Panel, {60, 20, 81, 90}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrownRect({10, 20, 30, 40}, c.role, 101, 50), c.expected) << static_cast<int>(c.role);
    EXPECT_EQ(GrownRect({10, 20, 30, 40}, c.role, 0, 0), (LayoutRect{10, 20, 30, 40}))
        << "the template's own size";
    EXPECT_EQ(GrownRect({10, 20, 30, 40}, c.role, -20, -20), (LayoutRect{10, 20, 30, 40}))
        << "never smaller than the template";
  }
  int editors = 0;
  for (const res::ControlTemplate& control : res::kMainDialog.controls) {
    if (GrowRoleOf(control) == GrowRole::Editor) ++editors;
  }
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(StatusLineUnits(res::kMainDialog), (LayoutRect{6, 201, 354, kStatusLineHeight}));
}

}  // namespace
