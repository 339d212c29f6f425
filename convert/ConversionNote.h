#pragma once
// What a conversion could not carry over, at its place in the source text: a text of the
// catalogue in res/ with its values, put into either language only where it is shown.
#include <cstdint>
#include <string>
#include <vector>

#include "res/ConvertMessages.h"
#include "res/MessageLanguage.h"

struct ConversionNote {
  int32_t line = 1;    // 1-based
  int32_t column = 1;  // 1-based, in characters as an editor shows them
  res::ConvertText text = res::ConvertText::ByteNotACommand;
  std::vector<std::string> args;  // %1, %2 of the text: ASCII, the same in both languages
};

using ConversionReport = std::vector<ConversionNote>;

// The note's message in the language asked for (Japanese as code page 932 bytes).
std::string ConversionMessage(const ConversionNote& note, MessageLanguage language);
// Any text of the catalogue, with its values.
std::string ConvertMessage(res::ConvertText text, MessageLanguage language,
                           const std::vector<std::string>& args = {});
