#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile/Profile.h"
#include "tests/profile/ProfileTestSupport.h"

namespace {

using namespace std::literals;

struct StringCase {
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  const char* defaultValue;
  std::string expected;
};

class ProfileStringRead : public ProfileTest, public testing::WithParamInterface<StringCase> {};

TEST_P(ProfileStringRead, GivesTheValueOrTheDefault) {
  const StringCase& c = GetParam();
  const std::string path = PathOf("Orvel.ini");
  WriteBytes(path, c.file);
  char buffer[4096];
  const DWORD count = GetPrivateProfileStringA(c.section, c.key, c.defaultValue, buffer,
                                               sizeof buffer, path.c_str());
  EXPECT_EQ(std::string(buffer, count), c.expected);
  EXPECT_EQ(buffer[count], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStringRead,
    testing::Values(
        StringCase{"plain", "[STATUS]\r\nTOTAL_CH=4\r\n", "STATUS", "TOTAL_CH", "d", "4"},
        StringCase{"names in other case", "[status]\r\nTotal_Ch=7\r\n", "STATUS", "TOTAL_CH", "d",
                   "7"},
        StringCase{"blanks around names and value", "  [ STATUS ]  \r\n\t TOTAL_CH \t=  8 x  \r\n",
                   "STATUS", "TOTAL_CH", "d", "8 x"},
        StringCase{"double quotes removed", "[V]\r\n00=\" a b.wav \"\r\n", "V", "00", "d",
                   " a b.wav "},
        StringCase{"single quotes removed", "[V]\r\n00='x'\r\n", "V", "00", "d", "x"},
        StringCase{"only one pair removed", "[V]\r\n00=\"\"x\"\"\r\n", "V", "00", "d", "\"x\""},
        StringCase{"unmatched quotes kept", "[V]\r\n00=\"x'\r\n", "V", "00", "d", "\"x'"},
        StringCase{"a lone quote kept", "[V]\r\n00=\"\r\n", "V", "00", "d", "\""},
        StringCase{"empty value is not the default", "[V]\r\n00=\r\n", "V", "00", "d", ""},
        StringCase{"value holding '='", "[V]\r\n00=a=b\r\n", "V", "00", "d", "a=b"},
        StringCase{"comment line ignored", "[V]\r\n;00=old\r\n00=new\r\n", "V", "00", "d", "new"},
        StringCase{"commented section is no section", ";[V]\r\n00=x\r\n", "V", "00", "d", "d"},
        StringCase{"line without '=' ignored", "[V]\r\n00\r\ngarbage\r\n00=v\r\n", "V", "00", "d",
                   "v"},
        StringCase{"header without ']' is no section", "[V\r\n00=x\r\n", "V", "00", "d", "d"},
        StringCase{"text after ']' ignored", "[V] trailing\r\n00=x\r\n", "V", "00", "d", "x"},
        StringCase{"first of duplicate sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "k",
                   "d", "1"},
        StringCase{"keys of a later duplicate unseen", "[A]\r\nk=1\r\n[a]\r\nj=3\r\n", "A", "j",
                   "d", "d"},
        StringCase{"first of duplicate keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "d", "1"},
        StringCase{"no final line end", "[A]\r\nk=last", "A", "k", "d", "last"},
        StringCase{"LF-only lines", "[A]\nk=lf\n", "A", "k", "d", "lf"},
        StringCase{"lone-CR lines", "[A]\rj=1\rk=cr\r", "A", "k", "d", "cr"},
        StringCase{"lone CR ends a section", "[B]\rk=b\r[A]\r\nk=a\n", "A", "k", "d", "a"},
        StringCase{"CR CR LF is a line and a blank line", "[A]\r\r\nk=1\r\n", "A", "k", "d", "1"},
        StringCase{"value ends at a NUL", "[A]\r\nk=ab\0cd\r\n"s, "A", "k", "d", "ab"},
        StringCase{"quoted value ends at a NUL", "[A]\r\nk=\"a\0b\"\r\n"s, "A", "k", "d", "a"},
        StringCase{"lines after a NUL read as usual", "[A]\r\nj=\0\r\nk=2\r\n"s, "A", "k", "d",
                   "2"},
        StringCase{"entry before any section", "k=0\r\n[A]\r\n", "A", "k", "d", "d"},
        StringCase{"key in another section", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", "d", "d"},
        StringCase{"missing section", "[A]\r\nk=1\r\n", "B", "k", "dflt", "dflt"},
        StringCase{"missing key", "[A]\r\nk=1\r\n", "A", "j", "dflt", "dflt"},
        StringCase{"null default reads empty", "[A]\r\n", "A", "j", nullptr, ""},
        StringCase{"default loses trailing blanks", "", "A", "j", "dflt \t ", "dflt"},
        StringCase{"double-byte name with ']' as trail byte", "[\x83\x5D]\r\nk=1\r\n", "\x83\x5D",
                   "k", "d", "1"},
        // 0x83 0x61 and 0x83 0x41 are two katakana: no letter case between their trail bytes.
        StringCase{"double-byte names not case-folded", "[\x83\x61]\r\nk=1\r\n", "\x83\x41", "k",
                   "d", "d"},
        StringCase{"code page 932 value bytes kept", "[V]\r\n00=\x89\xB9\x8A\x4B.wav\r\n", "V",
                   "00", "d", "\x89\xB9\x8A\x4B.wav"}),
    [](const testing::TestParamInfo<StringCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(ProfileTest, MissingFileOrDirectoryGivesTheDefault) {
  char buffer[64];
  const std::string missing = PathOf("absent.ini");
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "dflt", buffer, sizeof buffer, missing.c_str()), 4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(GetPrivateProfileIntA("STATUS", "TOTAL_CH", 4, missing.c_str()), 4u);
  const std::string directory = m_dir.string();  // a directory is no INI file
  EXPECT_EQ(GetPrivateProfileIntA("STATUS", "TOTAL_CH", 4, directory.c_str()), 4u);
  const std::string underFile = PathOf("absent.ini/x.ini");
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", nullptr, buffer, sizeof buffer, underFile.c_str()),
            0u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileTest, StringReadCopiesAtMostSizeLessOneAndANul) {
  const std::string path = PathOf("Orvel.ini");
  WriteBytes(path, "[V]\r\n00=abcdef\r\nlong=" + std::string(5000, 'x') + "\r\n");
  struct Case {
    DWORD size;
    std::string expected;
  };
  for (const Case& c : {Case{4, "abc"}, Case{6, "abcde"}, Case{7, "abcdef"}, Case{1, ""}}) {
    std::string buffer(8, '#');
    const DWORD count =
        GetPrivateProfileStringA("V", "00", "d", buffer.data(), c.size, path.c_str());
    EXPECT_EQ(count, c.expected.size()) << "size " << c.size;
    EXPECT_EQ(buffer.substr(0, count + 1), c.expected + '\0') << "size " << c.size;
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer, size " << c.size;
  }
  char untouched = '#';
  EXPECT_EQ(GetPrivateProfileStringA("V", "00", "d", &untouched, 0, path.c_str()), 0u);
  EXPECT_EQ(untouched, '#');

  std::vector<char> big(4096);
  EXPECT_EQ(GetPrivateProfileStringA("V", "long", "", big.data(), 4096, path.c_str()), 4095u);
  EXPECT_EQ(big[4095], '\0');
}

TEST_F(ProfileTest, NullSectionOrKeyListsTheNames) {
  const std::string path = PathOf("Orvel.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n;c=0\r\nj=2\r\n[B]\r\n");
  char buffer[64];
  DWORD count =
      GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, sizeof buffer, path.c_str());
  EXPECT_EQ(std::string(buffer, count + 1), "A\0B\0\0"s);
  count = GetPrivateProfileStringA("a", nullptr, "d", buffer, sizeof buffer, path.c_str());
  EXPECT_EQ(std::string(buffer, count + 1), "k\0j\0\0"s);
  // Cut short: size - 2 characters and two NULs.
  count = GetPrivateProfileStringA("A", nullptr, "d", buffer, 3, path.c_str());
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(std::string(buffer, 3), "k\0\0"s);
}

struct IntCase {
  const char* value;
  int defaultValue;
  UINT expected;
};

TEST_F(ProfileTest, IntegerReadsLikeTheWindowsFunction) {
  const IntCase cases[] = {
      {"4", 9, 4u},
      {"  12", 9, 12u},
      {"+5", 9, 5u},
      {"-1", 9, 0xFFFFFFFFu},
      {"12abc", 9, 12u},
      {"1 2", 9, 1u},
      {"abc", 9, 0u},  // no digits
      {"-", 9, 0u},
      {"0x10", 9, 16u},  // the system parser's prefixes
      {"0X10", 9, 0u},   // in lower case only
      {"0o17", 9, 15u},
      {"0b11", 9, 3u},
      {"-0x10", 9, 0xFFFFFFF0u},
      {"+0b101", 9, 5u},
      {"0xffffffff", 9, 0xFFFFFFFFu},
      {"0x100000001", 9, 1u},
      {"0xfg", 9, 15u},
      {"0b", 9, 0u},
      {"0b2", 9, 0u},
      {"0o8", 9, 0u},
      {"012", 9, 12u},  // a leading zero is no octal prefix
      {"- 5", 9, 0u},
      {"\"\x01 7\"", 9, 7u},  // control characters are blanks to the parser
      {"\"16\"", 9, 16u},
      {"\" 16\"", 9, 16u},
      {"", 9, 9u},  // an empty value reads as absent
      {"\"\"", -3, 0xFFFFFFFDu},
      {"2147483648", 9, 0x80000000u},
      {"4294967295", 9, 0xFFFFFFFFu},
      {"4294967296", 9, 0u},  // wraps modulo 2^32
      {"4294967297", 9, 1u},
      {"-2147483649", 9, 0x7FFFFFFFu},
  };
  const std::string path = PathOf("Orvel.ini");
  for (const IntCase& c : cases) {
    WriteBytes(path, std::string("[STATUS]\r\nTOTAL_CH=") + c.value + "\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("status", "total_ch", c.defaultValue, path.c_str()), c.expected)
        << "value '" << c.value << "'";
  }
  EXPECT_EQ(GetPrivateProfileIntA("STATUS", "OTHER", -7, path.c_str()), static_cast<UINT>(-7));
}

}  // namespace
