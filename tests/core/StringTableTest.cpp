#include "app/core/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StringCase {
  UINT id;
  const char* text;
};

TEST(StringTable, HoldsTheFileNamesAndSettingsVocabulary) {
  const StringCase cases[] = {
      {102, ".\\Orvel.ini"}, {103, "Orvel.mml"}, {104, "VOICE0"},  {105, "VOICE1"},
      {113, "VOICE9"},       {114, "VOICE10"},   {119, "VOICE15"}, {120, "STATUS"},
      {121, "TOTAL_CH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(LoadTableString(c.id), c.text);
    EXPECT_EQ(LoadTableString(c.id).data()[LoadTableString(c.id).size()], '\0');
  }
}

TEST(StringTable, VoiceSectionsFollowTheChannelNumber) {
  for (UINT c = 0; c < 16; ++c) {
    EXPECT_EQ(LoadTableString(IDS_VOICE0 + c), "VOICE" + std::to_string(c));
  }
}

TEST(StringTable, UnknownIdsAreEmpty) {
  EXPECT_TRUE(LoadTableString(0).empty());
  EXPECT_TRUE(LoadTableString(122).empty());
}

}  // namespace
