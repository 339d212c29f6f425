#include "convert/SourceText.h"

#include <algorithm>

namespace {

// Valid UTF-8 holding at least one non-ASCII character: columns then count code points.
bool LooksLikeUtf8(std::string_view text) {
  bool wide = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    wide = true;
    i += extra + 1;
  }
  return wide;
}

bool IsCp932Lead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

}  // namespace

SourceText::SourceText(std::string_view text) : m_text(text), m_utf8(LooksLikeUtf8(text)) {
  m_lineStarts.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      m_lineStarts.push_back(i + 1);
    } else if (text[i] == '\n') {
      m_lineStarts.push_back(i + 1);
    }
  }
}

ConversionNote SourceText::Place(std::size_t offset) const {
  offset = std::min(offset, m_text.size());
  const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - m_lineStarts.begin());
  std::size_t i = m_lineStarts[line - 1];
  int32_t column = 1;
  while (i < offset) {
    const auto c = static_cast<unsigned char>(m_text[i]);
    if (m_utf8) {
      ++i;
      while (i < offset && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80) ++i;
    } else {
      i += IsCp932Lead(c) ? 2 : 1;
    }
    ++column;
  }
  ConversionNote place;
  place.line = static_cast<int32_t>(line);
  place.column = column;
  return place;
}

void SourceText::Report(ConversionReport& report, std::size_t offset, res::ConvertText text,
                        std::vector<std::string> args) const {
  ConversionNote note = Place(offset);
  note.text = text;
  note.args = std::move(args);
  report.push_back(std::move(note));
}

int32_t ReadDigits(const std::string& s, std::size_t& i) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
  int64_t value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    value = std::min<int64_t>(value * 10 + (s[i] - '0'), 1000000);
    ++i;
  }
  return static_cast<int32_t>(value);
}

int32_t ReadDots(const std::string& s, std::size_t& i) {
  int32_t dots = 0;
  while (i < s.size() && s[i] == '.') {
    ++dots;
    ++i;
  }
  return dots;
}

double DottedTicks(double wholeFraction, int32_t dots) {
  double part = wholeFraction * 48.0;
  double ticks = part;
  for (int32_t d = 0; d < dots && d < 16; ++d) {
    part /= 2.0;
    ticks += part;
  }
  return ticks;
}
