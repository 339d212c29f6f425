#pragma once
// The source text of a conversion: places of byte offsets as an editor shows them (CR, LF and
// CR LF breaks; UTF-8 or code page 932 characters), and each channel's command text gathered
// into one stream that remembers where every byte came from.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConversionNote.h"

class SourceText {
 public:
  explicit SourceText(std::string_view text);

  std::string_view Text() const { return m_text; }
  // Line and column of a byte offset; an offset past the end is the end.
  ConversionNote Place(std::size_t offset) const;
  void Report(ConversionReport& report, std::size_t offset, res::ConvertText text,
              std::vector<std::string> args = {}) const;

 private:
  std::string_view m_text;
  bool m_utf8 = false;
  std::vector<std::size_t> m_lineStarts;
};

// One channel's commands: the bytes in playing order, each with its offset in the source.
// A '\n' stands for a line break of the source (the writer breaks its line there too).
struct CommandStream {
  std::string bytes;
  std::vector<int32_t> offsets;

  void Append(std::string_view text, std::size_t firstOffset) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes.push_back(text[i]);
      offsets.push_back(static_cast<int32_t>(firstOffset + i));
    }
  }
  void Break(std::size_t offset) {
    if (!bytes.empty() && bytes.back() != '\n') {
      bytes.push_back('\n');
      offsets.push_back(static_cast<int32_t>(offset));
    }
  }
};

// Reads the decimal digits at i of s (advancing i); -1 when there are none. Saturates.
int32_t ReadDigits(const std::string& s, std::size_t& i);
// Counts the dots at i (advancing i).
int32_t ReadDots(const std::string& s, std::size_t& i);
// A length of 1/n whole note with its dots, each adding half of the one before, in ticks.
double DottedTicks(double wholeFraction, int32_t dots);
