// Recognising the dialect of a text; our own songs are never taken for another dialect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/Convert.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DetectTest, RecognisesEachDialect) {
  const struct {
    std::string text;
    Dialect dialect;
  } cases[] = {
      {"10 PLAY \"T120 O3 CDE\"\r\n", Dialect::QBasic},
      {"play \"cde\"", Dialect::QBasic},
      {"10 M$ = \"CDE\"\n20 PLAY M$\n", Dialect::QBasic},
      {"T180 MN O3 L8 CDEF P4 MS GAB", Dialect::QBasic},
      {"MB L8 CDE", Dialect::QBasic},
      {"MML@t120l8cde,o3ceg,o2c;", Dialect::MmlAt},
      {"title\r\nmml@cde;", Dialect::MmlAt},
      {"#title \"song\"\nA o4 cde\n", Dialect::Chip},
      {"A t120 o4 l8 cdef\nB o3 l4 c c\n", Dialect::Chip},
      {"; melody\nABC l8 o4 cdef\n", Dialect::Chip},
      // Marks only other players write, as the checker names them too: BASIC pauses, a comment
      // after the notes, ties, length additions, volumes on a 0-15 scale.
      {"T120 O3 L8 CDE P4 EDC P2 C", Dialect::QBasic},
      {"o4 c4 d ; verse\n", Dialect::Chip},
      {"c4&c8 d", Dialect::Chip},
      {"o4 c4^8 d", Dialect::Chip},
      {"v12 c v10 d r", Dialect::Chip},
      // Ours: capitals, ':' lines, '#' sharps, ';' as a stray byte, a PLAYER word.
      {"T120 L8 O4 CDE\r\n:\r\nL4 O3 C\r\n", Dialect::Ours},
      {"A B C D E F G", Dialect::Ours},
      {"C# D# ; & ^ @ c2 r2", Dialect::Ours},
      {"A o4 c\r\n:\r\nB o3 c\r\n#x", Dialect::Ours},
      {"PLAYER CDE", Dialect::Ours},
      {"", Dialect::Ours},
      {"\x83\x81\x83\x8d\x83\x66\x83\x42 CDE", Dialect::Ours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DetectDialect(c.text), c.dialect);
  }
}

TEST(DetectTest, OurOwnSongsAreOurs) {
  const std::filesystem::path root = ORVEL_SOURCE_ROOT;
  std::vector<std::filesystem::path> songs{root / "res" / "demo.mml"};
  for (const auto& entry : std::filesystem::directory_iterator(root / "tests/regression/songs")) {
    songs.push_back(entry.path());
  }
  ASSERT_GE(songs.size(), 3u);
  for (const auto& song : songs) {
    SCOPED_TRACE(song.string());
    const std::string text = Slurp(song);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(DetectDialect(text), Dialect::Ours);
  }
}

}  // namespace
