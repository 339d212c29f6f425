// One table of settings files and the profile calls made on them, built for both systems: on
// Linux it runs the program's own profile functions, on Windows (and under Wine) the system's.
// Both must give the same results and leave the same bytes. Where Wine's functions differ from
// Windows' own, the case says what Wine gives and why; those cases are listed in the README.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile/Profile.h"
#include "tests/support/TempDir.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace std::literals;

// Wine is told apart by the export its ntdll adds; on real Windows and on Linux there is none.
bool UnderWine() {
#if defined(_WIN32)
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// ASCII text as UTF-16 LE with its byte-order mark, as Notepad saves "Unicode".
std::string Utf16(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

struct Call {
  enum class Kind { Int, String, Write };
  Kind kind;
  const char* section;
  const char* key;
  const char* text;  // the default of a string read, the value written
  int number = 0;    // the default of an integer read; the buffer size of a string read
  std::string expected;
  // What Wine gives where it differs from Windows, empty when it does not.
  std::optional<std::string> underWine = std::nullopt;
};

Call Int(const char* section, const char* key, int defaultValue, UINT expected,
         std::optional<UINT> underWine = std::nullopt) {
  return {Call::Kind::Int,
          section,
          key,
          nullptr,
          defaultValue,
          std::to_string(expected),
          underWine ? std::optional<std::string>(std::to_string(*underWine)) : std::nullopt};
}
Call Str(const char* section, const char* key, const char* defaultValue, std::string expected,
         std::optional<std::string> underWine = std::nullopt, int size = 4096) {
  return {Call::Kind::String,  section, key, defaultValue, size, std::move(expected),
          std::move(underWine)};
}
Call Write(const char* section, const char* key, const char* value) {
  return {Call::Kind::Write, section, key, value, 0, "1"};
}

struct IniCase {
  const char* name;
  std::optional<std::string> before;  // no file at all when absent
  std::vector<Call> calls;
  std::optional<std::string> after =
      std::nullopt;  // the file's bytes after the calls; unchanged when absent
  std::optional<std::string> afterUnderWine = std::nullopt;
  friend void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }
};

// The bytes as a C literal, so that a failing case shows what to compare.
std::string Escaped(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Section(const std::string& body) { return "[S]\r\nk=" + body + "\r\n"; }

const std::string kStatus = "[STATUS]\r\nTOTAL_CH=4\r\n";

// clang-format off
const IniCase kCases[] = {
  // Integers: the system's parser takes a sign, then a 0x, 0o or 0b prefix, then digits of that
  // base, and stops at the first other character.
  {"decimal", Section("10"), {Int("S", "k", 9, 10)}},
  {"hexadecimal", Section("0x10"), {Int("S", "k", 9, 16)}},
  {"prefix letters in lower case only", Section("0X1f"), {Int("S", "k", 9, 0)}},
  {"octal", Section("0o17"), {Int("S", "k", 9, 15)}},
  {"binary", Section("0b11"), {Int("S", "k", 9, 3)}},
  {"negative hexadecimal", Section("-0x10"), {Int("S", "k", 9, 0xFFFFFFF0u)}},
  {"plus binary", Section("+0b101"), {Int("S", "k", 9, 5)}},
  {"blanks and minus", Section("  -12"), {Int("S", "k", 9, 0xFFFFFFF4u)}},
  {"prefix without digits", Section("0x"), {Int("S", "k", 9, 0)}},
  {"digit outside binary", Section("0b2"), {Int("S", "k", 9, 0)}},
  {"digit outside octal", Section("0o8"), {Int("S", "k", 9, 0)}},
  {"leading zero is decimal", Section("012"), {Int("S", "k", 9, 12)}},
  {"largest hexadecimal", Section("0xFFFFFFFF"), {Int("S", "k", 9, 0xFFFFFFFFu)}},
  {"hexadecimal stops at a letter", Section("0x1g"), {Int("S", "k", 9, 1)}},
  {"decimal stops at a letter", Section("12abc"), {Int("S", "k", 9, 12)}},
  {"stops at a blank", Section("1 2"), {Int("S", "k", 9, 1)}},
  {"no digits", Section("abc"), {Int("S", "k", 9, 0)}},
  {"sign alone", Section("-"), {Int("S", "k", 9, 0)}},
  {"blank after the sign", Section("- 5"), {Int("S", "k", 9, 0)}},
  {"quoted hexadecimal", Section("\"0x10\""), {Int("S", "k", 9, 16)}},
  {"empty value is the default", Section(""), {Int("S", "k", 9, 9)}},
  {"absent key is the default", Section("1"), {Int("S", "j", -3, 0xFFFFFFFDu)}},
  {"channel count in hexadecimal", "[STATUS]\r\nTOTAL_CH=0x10\r\n",
   {Int("STATUS", "TOTAL_CH", 4, 16)}},
  {"wraps past 32 bits", Section("4294967297"), {Int("S", "k", 9, 1)}},
  {"hexadecimal wraps past 32 bits", Section("0x100000001"), {Int("S", "k", 9, 1)}},
  {"two signs", Section("+-5"), {Int("S", "k", 9, 0)}},
  {"sign after the prefix", Section("0x-5"), {Int("S", "k", 9, 0)}},
  {"binary stops at a 2", Section("0b1012"), {Int("S", "k", 9, 5)}},
  {"octal prefix in upper case", Section("0O7"), {Int("S", "k", 9, 0)}},
  {"control character inside quotes", Section("\"\t7\""), {Int("S", "k", 9, 7)}},
  {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=1\r\n", {Int("S", "k", 9, 1), Write("S", "j", "2")},
   "\xEF\xBB\xBF[S]\r\nk=1\r\nj=2\r\n"},
  {"UTF-16 big-endian mark", "\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0003\0\r\0\n"s, {Int("S", "k", 9, 3)}},
  // Without its mark UTF-16 is taken for 8-bit text, in which no section header starts a line.
  {"UTF-16 without a mark", "[\0S\0]\0\r\0\n\0k\0=\0003\0\r\0\n\0"s, {Int("S", "k", 9, 9)}},

  // Line breaks: CR LF, LF and a lone CR each end a line.
  {"LF alone", "[S]\nk=lf\n[T]\nj=2\n", {Str("S", "k", "d", "lf"), Int("T", "j", 9, 2)}},
  {"lone CR", "[S]\rk=cr\r[T]\rj=2\r", {Str("S", "k", "d", "cr"), Int("T", "j", 9, 2)}},
  {"mixed breaks", "[S]\r\nk=1\n[T]\rj=2\r\nm=3", {Int("S", "k", 9, 1), Int("T", "j", 9, 2),
   Int("T", "m", 9, 3)}},
  {"lone CR before a section", "[S]\r\nk=1\r[T]\r\nj=2\r\n", {Int("S", "k", 9, 1),
   Int("T", "j", 9, 2)}},
  // Here and in three writes below, the second result is Wine's: it writes the whole file again
  // from what it parsed (every break CR LF, no blanks around '=', no blank lines, a final CR LF),
  // where Windows edits only the line concerned.
  {"write after lone CR lines", "[S]\rk=1\r",
   {Write("S", "j", "2"), Int("S", "k", 9, 1), Int("S", "j", 9, 2)}, "[S]\rk=1\r\nj=2\r\n",
   "[S]\r\nk=1\r\nj=2\r\n"},
  {"value rewritten on a lone-CR line", "[S]\rk=1\r[T]\rj=2\r", {Write("S", "k", "5")},
   "[S]\rk=5\r\n[T]\rj=2\r", "[S]\r\nk=5\r\n[T]\r\nj=2\r\n"},

  // UTF-16 LE with a byte-order mark: read, and written back in UTF-16.
  {"UTF-16 read", Utf16("[STATUS]\r\nTOTAL_CH=12\r\n[V]\r\n00=a.wav\r\n"),
   {Int("STATUS", "TOTAL_CH", 4, 12), Str("V", "00", "d", "a.wav"), Str("V", "01", "d", "d")}},
  {"UTF-16 value rewritten", Utf16(kStatus), {Write("STATUS", "TOTAL_CH", "16")},
   Utf16("[STATUS]\r\nTOTAL_CH=16\r\n")},
  {"UTF-16 section appended", Utf16(kStatus), {Write("VOICE0", "00", "b.wav")},
   Utf16(kStatus + "[VOICE0]\r\n00=b.wav\r\n")},
  {"UTF-16 key appended", Utf16("[V]\r\n00=a\r\n"), {Write("V", "01", "b"), Str("V", "01", "", "b")},
   Utf16("[V]\r\n00=a\r\n01=b\r\n")},
  {"UTF-16 lone CR", Utf16("[S]\rk=0x20\r"), {Int("S", "k", 9, 32)}},

  // A NUL ends the value; the lines after it are read as usual.
  {"value ends at a NUL", "[S]\r\nk=ab\0cd\r\nj=2\r\n"s, {Str("S", "k", "d", "ab"),
   Int("S", "j", 9, 2)}},
  {"integer ends at a NUL", "[S]\r\nk=1\0" "2\r\n"s, {Int("S", "k", 9, 1)}},

  // Names and values.
  {"names in other case", "[status]\r\nTotal_Ch=7\r\n", {Int("STATUS", "TOTAL_CH", 4, 7)}},
  {"blanks around names and value", "  [ S ]  \r\n\t k \t=  8 x  \r\n",
   {Str("S", "k", "d", "8 x")}},
  {"quotes removed", "[V]\r\n00=\" a b.wav \"\r\n01='x'\r\n02=\"x'\r\n",
   {Str("V", "00", "d", " a b.wav "), Str("V", "01", "d", "x"), Str("V", "02", "d", "\"x'")}},
  {"comment lines", "[V]\r\n;00=old\r\n00=new\r\n;[W]\r\n01=w\r\n",
   {Str("V", "00", "d", "new"), Str("V", "01", "d", "w")}},
  {"first of duplicate sections and keys", "[A]\r\nk=1\r\nK=5\r\n[a]\r\nk=2\r\nj=3\r\n",
   {Int("A", "k", 9, 1), Int("A", "j", 9, 9)}},
  {"missing file", std::nullopt, {Str("A", "k", "dflt  ", "dflt"), Int("A", "k", 4, 4)}},
  {"value cut to the buffer", "[V]\r\n00=abcdef\r\n", {Str("V", "00", "d", "abc", {}, 4)}},
  {"names of the sections", "[A]\r\nk=1\r\n[B]\r\n", {Str(nullptr, nullptr, "d", "A\0B\0"s)}},
  {"names of the keys", "[A]\r\nk=1\r\n;c=0\r\nj=2\r\n", {Str("A", nullptr, "d", "k\0j\0"s)}},

  // Writes.
  {"first run writes the settings", std::nullopt,
   {Write("STATUS", "TOTAL_CH", "4"), Write("VOICE0", "00", ""), Write("VOICE1", "00", "")},
   kStatus + "[VOICE0]\r\n00=\r\n[VOICE1]\r\n00=\r\n"},
  {"saving the same settings changes nothing", kStatus + "[VOICE0]\r\n00=bass.wav\r\n",
   {Write("STATUS", "TOTAL_CH", "4"), Write("VOICE0", "00", "bass.wav")}},
  {"value rewritten in place, the rest kept",
   "; mine\n[STATUS]\r\n  TOTAL_CH = 4  \r\nX = 1\n\n[VOICE0]\r\n00=a", {Write("status", "total_ch",
   "9")}, "; mine\n[STATUS]\r\nTOTAL_CH=9\r\nX = 1\n\n[VOICE0]\r\n00=a",
   "; mine\r\n[STATUS]\r\nTOTAL_CH=9\r\nX=1\r\n[VOICE0]\r\n00=a\r\n"},
  {"new key before the blank lines", "[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n", {Write("A", "n", "v")},
   "[A]\r\nk=1\r\nn=v\r\n\r\n[B]\r\nj=2\r\n", "[A]\r\nk=1\r\nn=v\r\n[B]\r\nj=2\r\n"},
  {"new section after a file without line end", "[A]\r\nk=1", {Write("B", "j", "2")},
   "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
  {"key deleted", "[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=4\r\n", {Write("A", "k", nullptr)},
   "[A]\r\nj=2\r\n[B]\r\nk=4\r\n"},
  {"section deleted", ";top\r\n[A]\r\nk=1\r\n[B]\r\nj=2\r\n", {Write("A", nullptr, nullptr)},
   ";top\r\n[B]\r\nj=2\r\n"},
  {"value with code page 932 bytes", kStatus, {Write("VOICE0", "00", "\x89\xB9.wav"),
   Str("VOICE0", "00", "", "\x89\xB9.wav")}, kStatus + "[VOICE0]\r\n00=\x89\xB9.wav\r\n"},
};
// clang-format on

class ProfileTable : public testing::TestWithParam<IniCase> {
 protected:
  TempDir m_dir;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(ProfileTable, GivesTheSystemsResults) {
  const IniCase& c = GetParam();
  ASSERT_FALSE(m_dir.Path().empty());
  const bool wine = UnderWine();
  const std::string path = m_dir.File("table.ini");
  if (c.before) m_dir.Write("table.ini", *c.before);

  for (const Call& call : c.calls) {
    const std::string expected = wine && call.underWine ? *call.underWine : call.expected;
    std::string got;
    switch (call.kind) {
      case Call::Kind::Int:
        got = std::to_string(
            GetPrivateProfileIntA(call.section, call.key, call.number, path.c_str()));
        break;
      case Call::Kind::String: {
        std::vector<char> buffer(static_cast<std::size_t>(call.number), '#');
        const DWORD count =
            GetPrivateProfileStringA(call.section, call.key, call.text, buffer.data(),
                                     static_cast<DWORD>(buffer.size()), path.c_str());
        got.assign(buffer.data(), count);
        break;
      }
      case Call::Kind::Write:
        got = std::to_string(
            WritePrivateProfileStringA(call.section, call.key, call.text, path.c_str()));
        break;
    }
    EXPECT_EQ(Escaped(got), Escaped(expected)) << "[" << (call.section ? call.section : "(null)")
                                               << "] " << (call.key ? call.key : "(null)");
  }
  // A flush, so that a system that keeps the file in memory has written it.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  const std::optional<std::string> expected = wine && c.afterUnderWine ? c.afterUnderWine
                                              : c.after                ? c.after
                                                                       : c.before;
  if (expected)
    EXPECT_EQ(Escaped(ReadAll(path)), Escaped(*expected));
  else
    EXPECT_FALSE(std::ifstream(path).good()) << "a file was made: " << Escaped(ReadAll(path));
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IniCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
