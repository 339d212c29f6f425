// The file commands decided once for both windows, with a window that answers from a script:
// what is asked when, what the files, the editor and the recent list then hold.
#include "app/core/DocumentCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

class ScriptedWindow : public DocumentWindow {
 public:
  ByteString EditorText() const override { return editor; }
  void ReplaceEditorText(const ByteString& text) override {
    editor = text;
    asked.push_back("replaced");
  }
  std::optional<std::string> AskOpenName() override {
    asked.push_back("open");
    if (openNames.empty()) return std::nullopt;
    std::string name = openNames.front();
    openNames.pop_front();
    return name;
  }
  std::optional<ChosenSaveName> AskSaveName() override {
    asked.push_back("save as");
    return saveName;
  }
  bool AskDiscardChanges(bool forNew) override {
    asked.push_back(forNew ? "discard for new" : "discard");
    return discard;
  }
  SaveChangesAnswer AskSaveChanges(const std::string& fileName) override {
    asked.push_back("save changes to " + fileName);
    return atClose;
  }
  OpenAnswer AskConvert(Dialect) override {
    asked.push_back("convert");
    return OpenAnswer::Convert;
  }
  void Failed(FileFailure what, const std::string& path) override {
    asked.push_back((what == FileFailure::open ? "open failed: " : "save failed: ") +
                    FileNamePart(path));
  }

  ByteString editor;
  std::deque<std::string> openNames;
  std::optional<ChosenSaveName> saveName;
  bool discard = false;
  SaveChangesAnswer atClose = SaveChangesAnswer::Cancel;
  std::vector<std::string> asked;
};

class DocumentCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    m_window.editor = "L4 CDE";
    m_commands.Started();
  }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  TempDir m_folder;
  TempDir m_config;
  ScriptedWindow m_window;
  DocumentCommands m_commands{m_window};
};

TEST_F(DocumentCommandsTest, SaveAsTakesTheSuffixFromTheFilterAndSaveThenAsksNothing) {
  const struct {
    const char* typed;
    bool songFilter;
    const char* written;
  } cases[] = {
      {"a", true, "a.mml"}, {"b.txt", true, "b.txt"}, {"c", false, "c"}, {"d.MML", true, "d.MML"}};
  for (const auto& c : cases) {
    m_window.saveName = ChosenSaveName{m_folder.File(c.typed), c.songFilter};
    ASSERT_TRUE(m_commands.SaveAs()) << c.typed;
    EXPECT_EQ(ReadAll(m_folder.File(c.written)), "L4 CDE") << c.typed;
    EXPECT_EQ(m_commands.CaptionPrefix(), std::string(c.written) + " - ");
  }
  m_window.editor = "L4 CDEF";
  m_window.asked.clear();
  EXPECT_TRUE(m_commands.Save());
  EXPECT_EQ(ReadAll(m_folder.File("d.MML")), "L4 CDEF");
  EXPECT_TRUE(m_window.asked.empty());
  EXPECT_EQ(m_commands.Recent().Paths().front(), AbsoluteFileName(m_folder.File("d.MML")));
}

TEST_F(DocumentCommandsTest, OpeningAsksOnlyWhenChangesWouldBeLost) {
  m_folder.Write("song.mml", "O5 G");
  m_window.openNames = {m_folder.File("song.mml"), m_folder.File("missing.mml")};
  EXPECT_TRUE(m_commands.Open());  // the start-up text, unchanged: nothing asked
  EXPECT_EQ(m_window.editor, "O5 G");
  m_window.editor = "O5 GA";
  m_window.discard = false;
  EXPECT_FALSE(m_commands.Open());
  EXPECT_EQ(m_window.editor, "O5 GA");
  EXPECT_EQ(m_window.asked, (std::vector<std::string>{"open", "replaced", "open", "discard"}));
  m_window.discard = true;
  m_window.openNames = {m_folder.File("missing.mml")};
  EXPECT_FALSE(m_commands.Open());
  EXPECT_EQ(m_window.asked.back(), "open failed: missing.mml");
  EXPECT_EQ(m_window.editor, "O5 GA");
}

TEST_F(DocumentCommandsTest, ClosingAsksAboutAChangedOpenFileAndEachAnswerDoesWhatItSays) {
  const struct {
    SaveChangesAnswer answer;
    bool closes;
    const char* file;
  } cases[] = {{SaveChangesAnswer::Save, true, "ABCD"},
               {SaveChangesAnswer::DontSave, true, "ABC"},
               {SaveChangesAnswer::Cancel, false, "ABC"}};
  for (const auto& c : cases) {
    m_folder.Write("s.mml", "ABC");
    m_window.editor = "";
    ASSERT_TRUE(m_commands.OpenFile(m_folder.File("s.mml")));
    EXPECT_TRUE(m_commands.AskAtClose());  // unchanged: nothing to ask
    m_window.editor = "ABCD";
    m_window.atClose = c.answer;
    EXPECT_EQ(m_commands.AskAtClose(), c.closes);
    EXPECT_EQ(m_window.asked.back(), "save changes to s.mml");
    EXPECT_EQ(ReadAll(m_folder.File("s.mml")), c.file);
  }
}

TEST(SongFileNames, OnlyMmlSuffixesInAnyCase) {
  EXPECT_TRUE(IsSongFileName("a.mml"));
  EXPECT_TRUE(IsSongFileName("/x/B.MmL"));
  EXPECT_FALSE(IsSongFileName(".mml"));
  EXPECT_FALSE(IsSongFileName("a.mml.txt"));
  EXPECT_FALSE(IsSongFileName("amml"));
}

}  // namespace
