#include "platform/profile/IniDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(IniDocument, EditsInSequenceKeepTheRestOfTheText) {
  IniDocument document("[A]\nk=1\n\n[B]\r\nj=2");
  document.SetValue("B", "n", "3");
  document.SetValue("a", "K", "4");
  document.SetValue("C", "m", "5");
  document.DeleteKey("B", "j");
  EXPECT_EQ(document.Bytes(), "[A]\nk=4\r\n\n[B]\r\nn=3\r\n[C]\r\nm=5\r\n");
  EXPECT_EQ(document.SectionNames(), (std::vector<std::string_view>{"A", "B", "C"}));
  EXPECT_EQ(document.KeyNames("b"), (std::vector<std::string_view>{"n"}));
  document.DeleteSection("B");
  EXPECT_EQ(document.Bytes(), "[A]\nk=4\r\n\n[C]\r\nm=5\r\n");
  EXPECT_FALSE(document.Value("B", "n").has_value());
  EXPECT_EQ(document.Value("C", "M").value_or("?"), "5");
}

TEST(IniDocument, ReadsAnyBytesWithoutFault) {
  using namespace std::literals;
  // Odd bytes: a lone lead byte before a blank, a lead byte eating the ']' as its trail byte,
  // brackets inside a name, an empty key, NULs, a lead byte at the very end.
  const std::string odd = "[\x81 ]\r\n\x81=\x81\n[\x81]\nz=1\n[[x]]\n=v\n\0k=\0\n\x83"s;
  IniDocument document(odd);
  EXPECT_EQ(document.Bytes(), odd);
  EXPECT_EQ(document.SectionNames(), (std::vector<std::string_view>{"\x81", "[x"}));
  EXPECT_EQ(document.Value("\x81", "\x81").value_or("?"), "\x81");
  EXPECT_EQ(document.Value("\x81", "z").value_or("?"), "1");  // "[\x81]" is no header
  EXPECT_EQ(document.KeyNames("[x"), (std::vector<std::string_view>{"\0k"sv}));
  document.SetValue("\x81", "n", "1");
  EXPECT_EQ(document.Value("\x81", "n").value_or("?"), "1");
  const std::string start = "[\x81 ]\r\n\x81=\x81\n[\x81]\nz=1\nn=1\r\n[[x]]\n";
  EXPECT_EQ(document.Bytes().substr(0, start.size()), start);
}

}  // namespace
