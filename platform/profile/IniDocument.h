#pragma once
// An INI text held as its bytes, with the line structure the profile functions read and edit.
// Lines end at CR LF, LF or a lone CR. Names compare without regard to ASCII letter case; in code
// page 932 text double-byte characters are compared whole, and their trail bytes are never taken
// for '[', ']' or '='. (UTF-8 text, which a UTF-16 file is held as, has no such trail bytes.) A
// value ends at a NUL. Edits touch only the lines they concern: every other byte stays as it
// was. Lines written end in CR LF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The blanks trimmed from around names and values.
bool IsIniBlank(char c);

class IniDocument {
 public:
  enum class Text { Cp932, Utf8 };
  explicit IniDocument(std::string bytes = {}, Text text = Text::Cp932);

  // The value of the first key of that name in the first section of that name: blanks around it
  // removed, then one pair of matching surrounding quotes (" or ').
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
  std::vector<std::string_view> SectionNames() const;
  std::vector<std::string_view> KeyNames(std::string_view section) const;

  // Rewrites the key's line in place, or appends the key at the end of its section, or appends
  // the section at the end of the text.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes every line of that key in the first section of that name.
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name with all its lines.
  void DeleteSection(std::string_view section);

  const std::string& Bytes() const { return m_bytes; }

 private:
  enum class Kind { Other, Section, Entry };
  struct Span {
    std::size_t pos = 0;
    std::size_t size = 0;
  };
  struct Line {
    std::size_t begin = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // end of its text, before CR LF or LF
    std::size_t end = 0;         // first byte of the next line
    Kind kind = Kind::Other;
    bool blank = true;  // nothing but blanks
    Span name;          // section name or key
    Span value;         // the entry's value as read
  };

  void Parse();
  std::string_view View(Span span) const {
    return std::string_view(m_bytes).substr(span.pos, span.size);
  }
  // Index of the first section header of that name, or npos.
  std::size_t FindSection(std::string_view section) const;
  // One past the last line of the section whose header is at index header.
  std::size_t SectionEnd(std::size_t header) const;
  void Replace(std::size_t pos, std::size_t size, std::string_view text);
  // What completes the line's break before text is put after it: nothing, LF or CR LF.
  std::string_view BreakMissingAfter(const Line& line) const;

  bool SameName(std::string_view a, std::string_view b) const;
  std::size_t FindAscii(std::string_view text, char c) const;

  std::string m_bytes;
  Text m_text;
  std::vector<Line> m_lines;
};
