#pragma once
// What a conversion could not carry over, at its place in the source text.
#include <cstdint>
#include <string>
#include <vector>

struct ConversionNote {
  int32_t line = 1;    // 1-based
  int32_t column = 1;  // 1-based, in characters as an editor shows them
  std::string message;
};

using ConversionReport = std::vector<ConversionNote>;
