/*
 * Maps resource ids to fixed strings by a linear search of a constant table; the views point at
 * string literals, so nothing has to be freed.
 */
#include "app/core/StringTable.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<UINT, std::string_view>, 20> kStrings{{
    {IDS_PROFILE_NAME, ".\\Orvel.ini"},
    {IDS_SONG_FILE, "Orvel.mml"},
    {104, "VOICE0"},
    {105, "VOICE1"},
    {106, "VOICE2"},
    {107, "VOICE3"},
    {108, "VOICE4"},
    {109, "VOICE5"},
    {110, "VOICE6"},
    {111, "VOICE7"},
    {112, "VOICE8"},
    {113, "VOICE9"},
    {114, "VOICE10"},
    {115, "VOICE11"},
    {116, "VOICE12"},
    {117, "VOICE13"},
    {118, "VOICE14"},
    {119, "VOICE15"},
    {IDS_STATUS, "STATUS"},
    {IDS_TOTAL_CH, "TOTAL_CH"},
}};

}  // namespace

std::string_view LoadTableString(UINT id) {
  for (const auto& [key, text] : kStrings) {
    if (key == id) return text;
  }
  // An unknown id gives a view whose data() is null, not an empty C string.
  return {};
}
