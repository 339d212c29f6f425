#pragma once
// The program's string table: file names and settings vocabulary, looked up by resource id.
#include <string_view>

#include "platform/win32/WinTypes.h"

inline constexpr UINT IDS_PROFILE_NAME = 102;  // ".\Orvel.ini"
inline constexpr UINT IDS_SONG_FILE = 103;     // "Orvel.mml"
inline constexpr UINT IDS_VOICE0 = 104;        // "VOICE0"; channel c's section is IDS_VOICE0 + c
inline constexpr UINT IDS_VOICE15 = 119;
inline constexpr UINT IDS_STATUS = 120;    // "STATUS"
inline constexpr UINT IDS_TOTAL_CH = 121;  // "TOTAL_CH"

// The narrow text of string id, or an empty view for an id the table does not hold.
// The view stays valid for the life of the program and is NUL-terminated.
std::string_view LoadTableString(UINT id);
