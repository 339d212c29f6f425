/*
 * Checks res::LoadResourceString against fixed ids and texts, including the ids on which it must
 * return an empty string.
 */
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StringCase {
  int id;
  const char* text;
};

TEST(StringTable, HoldsTheFileNamesAndSettingsVocabulary) {
  const StringCase cases[] = {
      {102, ".\\Orvel.ini"}, {103, "Orvel.mml"}, {104, "VOICE0"},
      {105, "VOICE1"},       {113, "VOICE9"},    {114, "VOICE10"},
      {119, "VOICE15"},      {120, "STATUS"},    {121, "TOTAL_CH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(res::LoadResourceString(c.id), c.text);
    // The byte just past the end must be NUL, so the text can be passed on as a C string.
    EXPECT_EQ(res::LoadResourceString(c.id).data()[res::LoadResourceString(c.id).size()], '\0');
  }
}

TEST(StringTable, VoiceSectionsFollowTheChannelNumber) {
  // Channel 15 gives IDS_VOICE0 + 15, so the sixteen ids must stay consecutive.
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(res::LoadResourceString(res::IDS_VOICE0 + c), "VOICE" + std::to_string(c));
  }
}

TEST(StringTable, UnknownIdsAreEmpty) {
  EXPECT_TRUE(res::LoadResourceString(0).empty());
  EXPECT_TRUE(res::LoadResourceString(122).empty());
}

}  // namespace
