#pragma once
// The language and encoding of what orvel-render writes for people: English, or Japanese when
// the locale is (LC_ALL, else LC_MESSAGES, else LANG, as the C library picks the messages'
// language); Japanese in UTF-8 unless the deciding locale names Shift JIS, then in code page 932.
// One rule for every mode, so that one output never mixes two encodings.
#include <string>
#include <string_view>

#include "res/MessageLanguage.h"

MessageLanguage TerminalLanguage();

// A catalogue's text (code page 932 bytes) in the terminal's encoding.
std::string TerminalText(std::string_view cp932);
