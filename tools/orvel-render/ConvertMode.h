#pragma once
// Convert mode: a song written for another player into our dialect, on standard output or into
// -o OUT (replaced whole), and what could not be carried over on the error stream:
//   SONG:LINE:COL: note: MESSAGE
// in English, or Japanese when the locale is (the same rule and encoding as the check mode).
#include <cstdio>
#include <string>

#include "tools/orvel-render/RenderOptions.h"

// 0 when converted; 2 when auto recognises no other dialect; 1 when the song cannot be written.
int RunConvert(const RenderOptions& options, const std::string& song, std::FILE* out,
               std::FILE* err);
