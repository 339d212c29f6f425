#include "platform/profile/IniDocument.h"

bool IsIniBlank(char c) {
  // 0x1A is the end-of-file mark that old editors leave behind.
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

// True when text[i] and text[i + 1] form one double-byte character of code page 932.
bool IsDoubleByte(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return false;
  // Plain char may be signed, and then 0x81 would be negative and fail the range tests.
  const auto lead = static_cast<unsigned char>(text[i]);
  const auto trail = static_cast<unsigned char>(text[i + 1]);
  const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  return leadOk && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// Touches ASCII only; toupper would depend on the locale and is undefined for negative char
// values.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Where the line that starts at begin ends, before its break, and where the next one starts.
struct LineBounds {
  std::size_t contentEnd;
  std::size_t end;
};
LineBounds BoundsOfLine(std::string_view text, std::size_t begin) {
  const std::size_t brk = text.find_first_of("\r\n", begin);
  if (brk == npos) return {text.size(), text.size()};
  if (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') return {brk, brk + 2};
  return {brk, brk + 1};
}

struct Trimmed {
  std::size_t pos;
  std::size_t size;
};

// The part of text[pos, pos + size) without blanks at either end.
Trimmed Trim(std::string_view text, std::size_t pos, std::size_t size) {
  while (size > 0 && IsIniBlank(text[pos])) {
    ++pos;
    --size;
  }
  while (size > 0 && IsIniBlank(text[pos + size - 1])) --size;
  return {pos, size};
}

}  // namespace

// Position of the first ASCII character c in text, stepping over double-byte characters whole.
std::size_t IniDocument::FindAscii(std::string_view text, char c) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) return i;
    if (m_text == Text::Cp932 && IsDoubleByte(text, i)) ++i;
  }
  return npos;
}

bool IniDocument::SameName(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (m_text == Text::Cp932 && IsDoubleByte(a, i)) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

IniDocument::IniDocument(std::string bytes, Text text) : m_bytes(std::move(bytes)), m_text(text) {
  Parse();
}

void IniDocument::Parse() {
  m_lines.clear();
  const std::string_view text(m_bytes);
  std::size_t begin = 0;
  while (begin < text.size()) {
    Line line;
    line.begin = begin;
    const LineBounds bounds = BoundsOfLine(text, begin);
    line.end = bounds.end;
    line.contentEnd = bounds.contentEnd;

    const Trimmed content = Trim(text, begin, line.contentEnd - begin);
    line.blank = content.size == 0;
    const std::string_view body = text.substr(content.pos, content.size);
    if (!body.empty() && body.front() == '[') {
      const std::size_t close = FindAscii(body.substr(1), ']');
      if (close != npos) {
        line.kind = Kind::Section;
        const Trimmed name = Trim(text, content.pos + 1, close);
        line.name = {name.pos, name.size};
      }
    } else if (!body.empty() && body.front() != ';') {
      const std::size_t equals = FindAscii(body, '=');
      if (equals != npos) {
        const Trimmed key = Trim(text, content.pos, equals);
        Trimmed value = Trim(text, content.pos + equals + 1, content.size - equals - 1);
        if (value.size >= 2) {
          const char first = text[value.pos];
          const char last = text[value.pos + value.size - 1];
          if ((first == '"' || first == '\'') && first == last)
            value = {value.pos + 1, value.size - 2};
        }
        // The system hands the value on as a C string: it ends at a NUL.
        const std::size_t nul = text.substr(value.pos, value.size).find('\0');
        if (nul != npos) value.size = nul;
        if (key.size > 0) {
          line.kind = Kind::Entry;
          line.name = {key.pos, key.size};
          line.value = {value.pos, value.size};
        }
      }
    }
    m_lines.push_back(line);
    begin = line.end;
  }
}

std::size_t IniDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i)
    if (m_lines[i].kind == Kind::Section && SameName(View(m_lines[i].name), section)) return i;
  return npos;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < m_lines.size() && m_lines[i].kind != Kind::Section) ++i;
  return i;
}

std::optional<std::string_view> IniDocument::Value(std::string_view section,
                                                   std::string_view key) const {
  const std::size_t header = FindSection(section);
  // A missing section or key gives nullopt, while "key=" gives an empty view, so callers can tell
  // them apart. A later section of the same name is not searched.
  if (header == npos) return std::nullopt;
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (m_lines[i].kind == Kind::Entry && SameName(View(m_lines[i].name), key))
      return View(m_lines[i].value);
  return std::nullopt;
}

std::vector<std::string_view> IniDocument::SectionNames() const {
  std::vector<std::string_view> names;
  for (const Line& line : m_lines)
    if (line.kind == Kind::Section) names.push_back(View(line.name));
  return names;
}

std::vector<std::string_view> IniDocument::KeyNames(std::string_view section) const {
  // Keys come in file order, and a repeated key is listed each time it occurs.
  std::vector<std::string_view> names;
  const std::size_t header = FindSection(section);
  if (header == npos) return names;
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (m_lines[i].kind == Kind::Entry) names.push_back(View(m_lines[i].name));
  return names;
}

std::string_view IniDocument::BreakMissingAfter(const Line& line) const {
  // Only the last line of the text can lack its break. A final lone CR is given its LF, which
  // CR LF text expects: after it, and with it, the text reads the same.
  if (line.end > line.begin && m_bytes[line.end - 1] == '\n') return {};
  if (line.end > line.begin && m_bytes[line.end - 1] == '\r')
    return line.end == m_bytes.size() ? "\n" : "";
  return "\r\n";
}

void IniDocument::Replace(std::size_t pos, std::size_t size, std::string_view text) {
  m_bytes.replace(pos, size, text);
  Parse();
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::size_t header = FindSection(section);
  if (header == npos) {
    // back() needs a line to exist, hence the test for empty text. Adding k=v in section S to
    // "a=1" gives "a=1", "[S]" and "k=v", each ended by CR LF.
    std::string added(m_lines.empty() ? std::string_view() : BreakMissingAfter(m_lines.back()));
    added.append("[").append(section).append("]\r\n");
    added.append(key).append("=").append(value).append("\r\n");
    Replace(m_bytes.size(), 0, added);
    return;
  }
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Line& line = m_lines[i];
    if (line.kind != Kind::Entry || !SameName(View(line.name), key)) continue;
    // The key keeps the spelling it has in the file.
    std::string rewritten(View(line.name));
    // Blanks around the old key and value go: "  Key = 1" set to 2 becomes "Key=2".
    rewritten.append("=").append(value).append("\r\n");
    Replace(line.begin, line.end - line.begin, rewritten);
    return;
  }
  // A new key goes after the section's last line that is not blank, before any blank lines that
  // separate it from the next section.
  std::size_t last = header;
  // With the lines "[S]", "a=1", an empty one and "[T]", last ends at "a=1". In a section with
  // nothing but blank lines it stays at the header.
  for (std::size_t i = header + 1; i < end; ++i)
    if (!m_lines[i].blank) last = i;
  const Line& after = m_lines[last];
  std::string added(BreakMissingAfter(after));
  added.append(key).append("=").append(value).append("\r\n");
  Replace(after.end, 0, added);
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  const std::size_t header = FindSection(section);
  if (header == npos) return;
  // From the back, so the offsets of the lines still to remove stay valid.
  for (std::size_t i = SectionEnd(header); i-- > header + 1;) {
    // The loop stops short of the header line. Erasing shifts only the bytes behind this line, so
    // the names of earlier lines still read correctly.
    const Line& line = m_lines[i];
    if (line.kind == Kind::Entry && SameName(View(line.name), key))
      m_bytes.erase(line.begin, line.end - line.begin);
  }
  // One rebuild serves all the erasures; until it runs, m_lines still lists the removed lines.
  Parse();
}

void IniDocument::DeleteSection(std::string_view section) {
  // Replace() rebuilds m_lines, so the old index is useless and the search starts over. Each pass
  // removes one header, so the loop ends.
  for (std::size_t header = FindSection(section); header != npos; header = FindSection(section)) {
    const std::size_t end = SectionEnd(header);
    const std::size_t from = m_lines[header].begin;
    // The cut runs up to the next header of any name, taking comments and blank lines in between
    // with it.
    const std::size_t to = end < m_lines.size() ? m_lines[end].begin : m_bytes.size();
    Replace(from, to - from, {});
  }
}
