/*
 * Checks where ParseRiffVoice finds the data chunk, how many bytes it reports as declared and how
 * many as present. Parse copies the input into a block of its own, and the tests compare the
 * layout for chosen chunk arrangements, then for cuts of one voice at every length.
 */
#include "sound/RiffVoice.h"

#include <memory>

#include "tests/sound/SoundFixture.h"

namespace {

// The bytes in a block of exactly their size, so that a read past the end is caught by ASan.
std::optional<RiffVoiceLayout> Parse(const std::string& bytes) {
  auto block = std::make_unique<BYTE[]>(bytes.size());
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return ParseRiffVoice({block.get(), bytes.size()});
}

struct LayoutCase {
  const char* what;
  std::string bytes;
  std::size_t dataOffset;
  DWORD declared;
  DWORD present;
};

TEST(RiffVoice, LocatesTheDataChunkWithoutPadBytes) {
  const std::string fmt = Chunk("fmt ", PcmFormat());
  // Offsets count 12 bytes of RIFF header, then 8 plus the body for each chunk: 12 + 8 + 16 + 8 =
  // 44. A 17-byte format gives 45, as no pad byte follows an odd body.
  const LayoutCase cases[] = {
      {"format then data", SimpleWave("abcd"), 44, 4, 4},
      {"odd format", Riff(Chunk("fmt ", PcmFormat() + "x") + Chunk("data", "ab")), 45, 2, 2},
      {"odd chunk between", Riff(fmt + Chunk("odd ", "123") + Chunk("data", "ab")), 55, 2, 2},
      {"declared past the end", Riff(fmt + Chunk("data", 100, "ab")), 44, 100, 2},
      {"first data chunk wins", Riff(fmt + Chunk("data", "a") + Chunk("data", "bcd")), 44, 1, 1},
  };
  for (const LayoutCase& c : cases) {
    const auto layout = Parse(c.bytes);
    ASSERT_TRUE(layout.has_value()) << c.what;
    EXPECT_EQ(layout->dataOffset, c.dataOffset) << c.what;
    EXPECT_EQ(layout->declaredDataBytes, c.declared) << c.what;
    EXPECT_EQ(layout->dataBytes, c.present) << c.what;
    // formatBytes runs from the format body, at 12 + 8 = 20, to the end of the block, later chunks
    // included.
    EXPECT_EQ(layout->formatBytes, c.bytes.size() - 20) << c.what;
  }
}

TEST(RiffVoice, EveryCutOfAVoiceIsReadWithinItsBytes) {
  const std::string voice = Riff(Chunk("fmt ", PcmFormat()) + Chunk("LIST", "INFOabc") +
                                 Chunk("data", "0123456789") + Chunk("cue ", "zz"));
  // The cut at 59 is the first to hold the whole data header, and it is accepted with 0 data
  // bytes; 64 gives 5, and from 69 on it stays 10.
  const std::size_t dataHeaderEnd = 20 + 16 + 8 + 7 + 8;
  for (std::size_t length = 0; length <= voice.size(); ++length) {
    const auto layout = Parse(voice.substr(0, length));
    ASSERT_EQ(layout.has_value(), length >= dataHeaderEnd) << length;
    if (layout) {
      EXPECT_EQ(layout->dataBytes, std::min<std::size_t>(10, length - dataHeaderEnd)) << length;
    }
  }
}

}  // namespace
