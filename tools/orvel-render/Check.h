#pragma once
// Check mode: the song's diagnostics on standard output, one a line in text order, as compilers
// print theirs so that editors and CI pick them up:
//   SONG:LINE:COL: warning: MESSAGE
//   SONG:LINE:COL: note: MESSAGE
// then, as notes, how long each channel that sounds plays (at its first byte), or where its
// endless loop starts (at the '[') with the time its first pass begins and one pass takes.
// The messages are English, or Japanese when the locale is (LC_ALL, LC_MESSAGES, LANG), written
// in UTF-8 unless the locale names Shift JIS.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/orvel-render/RenderOptions.h"

// Every byte sequence is a song that plays, so a song with warnings still gives 0, unless
// options.strict asks for 1 then (for CI); 1 also when the diagnostics cannot be written.
// The channels' lengths as note lines, in channel order.
std::string FormatChannelLengths(std::string_view name, const std::string& song,
                                 std::int32_t channels);

int RunCheck(const RenderOptions& options, const std::string& song, std::FILE* out, std::FILE* err);
