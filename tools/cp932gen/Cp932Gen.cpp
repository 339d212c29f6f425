// Writes the headers of res/ as the program reads them: the texts there are UTF-8, so that they
// can be read and edited, and the program holds code page 932 bytes. Every string literal that
// has characters beyond ASCII gets them as code page 932 bytes in octal escapes (three digits at
// most, so whatever follows can never join them, and a trail byte 0x5C is no backslash); the
// rest of each file is copied as it is. Built and run on the build machine.
//   orvel-cp932gen OUTDIR HEADER...     writes OUTDIR/res/NAME.h for each res/NAME.h given
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codepage/CodePage932.h"

namespace {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One run of UTF-8 characters to UTF-16; a malformed sequence is an error, not a guess.
std::u16string DecodeUtf8(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) {
      throw Failure("malformed UTF-8");
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw Failure("malformed UTF-8");
      c = (c << 6) | (next & 0x3F);
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

// The characters must come back from their bytes: one the code page lacks (written as '?' or
// as a look-alike) would change the text without a word.
std::string Cp932Escapes(std::string_view utf8) {
  const std::u16string text = DecodeUtf8(utf8);
  const std::string bytes = EncodeCp932(text);
  if (DecodeCp932(bytes) != text) {
    throw Failure("\"" + std::string(utf8) + "\" has a character code page 932 cannot hold");
  }
  std::string out;
  for (const unsigned char byte : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    out += escape;
  }
  return out;
}

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The body of a string literal, between its quotes: escapes and ASCII as written.
std::string ConvertLiteral(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size();) {
    if (IsAscii(body[i])) {
      out += body[i++];
      continue;
    }
    std::size_t end = i;
    while (end < body.size() && !IsAscii(body[end])) ++end;
    out += Cp932Escapes(body.substr(i, end - i));
    i = end;
  }
  return out;
}

std::string Convert(std::string_view source) {
  std::string out;
  std::size_t i = 0;
  int line = 1;
  const auto fail = [&](const std::string& what) {
    throw Failure("line " + std::to_string(line) + ": " + what);
  };
  // Copies up to the first unescaped `quote`, counting lines; returns the body.
  const auto literalBody = [&](char quote) {
    const std::size_t start = i;
    while (i < source.size() && source[i] != quote) {
      if (source[i] == '\n') fail("a literal runs past its line");
      i += source[i] == '\\' ? 2 : 1;
    }
    if (i >= source.size()) fail("a literal is not closed");
    return source.substr(start, i++ - start);
  };
  while (i < source.size()) {
    const char c = source[i];
    if (c == '\n') ++line;
    if (source.compare(i, 2, "//") == 0) {
      const std::size_t end = std::min(source.find('\n', i), source.size());
      out.append(source.substr(i, end - i));
      i = end;
    } else if (source.compare(i, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", i + 2);
      if (end == std::string_view::npos) fail("a comment is not closed");
      for (std::size_t k = i; k < end; ++k) line += source[k] == '\n';
      out.append(source.substr(i, end + 2 - i));
      i = end + 2;
    } else if (c == '"') {
      if (i > 0 && source[i - 1] == 'R') fail("raw string literals are not converted");
      ++i;
      try {
        out += '"' + ConvertLiteral(literalBody('"')) + '"';
      } catch (const Failure& failure) {
        fail(failure.what());
      }
    } else if (c == '\'') {
      ++i;
      const std::string_view body = literalBody('\'');
      for (const char k : body) {
        if (!IsAscii(k)) fail("a character literal beyond ASCII");
      }
      out += '\'' + std::string(body) + '\'';
    } else if (!IsAscii(c)) {
      fail("a character beyond ASCII outside a literal or comment");
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: orvel-cp932gen OUTDIR HEADER...\n";
    return 2;
  }
  const std::filesystem::path outDir = std::filesystem::path(argv[1]) / "res";
  std::filesystem::create_directories(outDir);
  for (int k = 2; k < argc; ++k) {
    const std::filesystem::path input = argv[k];
    std::ifstream file(input, std::ios::binary);
    std::ostringstream source;
    source << file.rdbuf();
    if (!file) {
      std::cerr << input.string() << ": cannot be read\n";
      return 1;
    }
    std::string text;
    try {
      text = "// Made by the build from res/" + input.filename().string() +
             " (tools/cp932gen): edit that file, not this one.\n" + Convert(source.str());
    } catch (const Failure& failure) {
      std::cerr << input.string() << ": " << failure.what() << "\n";
      return 1;
    }
    // Rewritten only when it changes, so that an unchanged header compiles nothing again.
    const std::filesystem::path output = outDir / input.filename();
    std::ifstream old(output, std::ios::binary);
    std::ostringstream current;
    current << old.rdbuf();
    if (old && current.str() == text) continue;
    old.close();
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) {
      std::cerr << output.string() << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}
