/*
 * Pins the committed voice files byte by byte. The generator is run both as a library and as a
 * program and compared with the files, and the files are then parsed as RIFF. The layout tests
 * check the header and the order of chunks for both voices, and the Psg1Chunks tests look inside
 * the extra chunks that only WAVE_PSG1 has. A deliberate change to the generator's output
 * therefore needs new files, and new sizes here if the lengths change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/voices/WaveBytes.h"
#include "tools/voicegen/BuiltInVoices.h"

namespace {

using voicetest::Chunk;
using voicetest::Chunks;
using voicetest::ReadBytes;
using voicetest::TagAt;
using voicetest::U16At;
using voicetest::U32At;
using voicetest::VoicePath;

TEST(VoiceFiles, GeneratorReproducesTheCommittedFiles) {
  EXPECT_EQ(voicegen::BuildPsg1Wave(), ReadBytes(VoicePath("WAVE_PSG1")));
  EXPECT_EQ(voicegen::BuildNoise1Wave(), ReadBytes(VoicePath("WAVE_NOISE1")));
}

TEST(VoiceFiles, GeneratorProgramWritesTheCommittedFiles) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // directory.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("orvel-voicegen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  // Both paths are quoted for the shell, as either may contain spaces.
  const std::string command =
      std::string("\"") + VOICEGEN_PROGRAM + "\" \"" + directory.string() + "\"";
  // The checks up to the clean-up are EXPECTs, so a failed one still lets the directory be
  // removed.
  EXPECT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"WAVE_PSG1", "WAVE_NOISE1"}) {
    EXPECT_EQ(ReadBytes((directory / (std::string(name) + ".wav")).string()),
              ReadBytes(VoicePath(name)))
        << name;
  }
  std::filesystem::remove_all(directory);
}

TEST(VoiceFiles, GeneratorProgramRefusesAMissingDirectory) {
  // The redirection keeps the expected error message out of the test output.
  const std::string command =
      std::string("\"") + VOICEGEN_PROGRAM + "\" /nonexistent/orvel/dir 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

// ids and sizes run in parallel: sizes[i] is the body length of the chunk ids[i], without its
// eight-byte header.
struct ExpectedLayout {
  const char* name;
  std::size_t fileSize;
  std::vector<std::string> ids;
  std::vector<std::uint32_t> sizes;
};

class VoiceLayout : public ::testing::TestWithParam<ExpectedLayout> {};

TEST_P(VoiceLayout, HeaderFormatAndChunkOrder) {
  const ExpectedLayout& expected = GetParam();
  const std::vector<std::uint8_t> bytes = ReadBytes(VoicePath(expected.name));
  ASSERT_EQ(bytes.size(), expected.fileSize);
  EXPECT_EQ(TagAt(bytes, 0), "RIFF");
  // The RIFF size leaves out the tag and the size field itself: 263184 - 8 = 263176 for WAVE_PSG1.
  EXPECT_EQ(U32At(bytes, 4), expected.fileSize - 8);
  EXPECT_EQ(TagAt(bytes, 8), "WAVE");

  // The first chunk starts at 12, after the RIFF tag, the size and the WAVE tag.
  const std::vector<Chunk> chunks = Chunks(bytes, 12, bytes.size());
  std::vector<std::string> ids;
  std::vector<std::uint32_t> sizes;
  for (const Chunk& chunk : chunks) {
    ids.push_back(chunk.id);
    sizes.push_back(chunk.size);
  }
  EXPECT_EQ(ids, expected.ids);
  EXPECT_EQ(sizes, expected.sizes);
  ASSERT_GE(chunks.size(), 2u);
  // Offsets point at the body, past the id and size: 12 + 8 = 20, and 20 + 16 + 8 = 44.
  EXPECT_EQ(chunks[0].offset, 20u);  // the format chunk at 12
  EXPECT_EQ(chunks[1].offset, 44u);  // the data chunk right after it, at 36

  // PCM, mono, 44100 samples per second, 88200 bytes per second, blocks of 2, 16 bits.
  EXPECT_EQ(U16At(bytes, 20), 1);
  EXPECT_EQ(U16At(bytes, 22), 1);
  EXPECT_EQ(U32At(bytes, 24), 44100u);
  EXPECT_EQ(U32At(bytes, 28), 88200u);
  EXPECT_EQ(U16At(bytes, 32), 2);
  EXPECT_EQ(U16At(bytes, 34), 16);
}

// The numbers depend on each other. For WAVE_NOISE1, 12 + (8 + 16) + (8 + 82908) = 82952. The
// 262864 data bytes of WAVE_PSG1 are 131432 samples of two bytes.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, VoiceLayout,
    ::testing::Values(ExpectedLayout{"WAVE_PSG1",
                                     263184,
                                     {"fmt ", "data", "LIST", "cue ", "LIST", "smpl"},
                                     {16, 262864, 78, 28, 78, 60}},
                      ExpectedLayout{"WAVE_NOISE1", 82952, {"fmt ", "data"}, {16, 82908}}),
    [](const auto& test) { return std::string(test.param.name); });

class Psg1Chunks : public ::testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test body, so the tests may index chunks[2] to
  // chunks[5] without checking.
  void SetUp() override {
    bytes = ReadBytes(VoicePath("WAVE_PSG1"));
    ASSERT_EQ(bytes.size(), 263184u);
    chunks = Chunks(bytes, 12, bytes.size());
    ASSERT_EQ(chunks.size(), 6u);
  }
  // A LIST body begins with a four-byte type, so its subchunks start at offset + 4. A wrong type
  // is reported, but parsing goes on.
  std::vector<Chunk> ListBody(const Chunk& list, const char* type) const {
    EXPECT_EQ(TagAt(bytes, list.offset), type);
    return Chunks(bytes, list.offset + 4, list.offset + list.size);
  }
  // skip passes over leading binary fields, such as the four-byte cue identifier before a label's
  // text, and must not exceed chunk.size. The closing NUL stays in the result.
  std::string TextOf(const Chunk& chunk, std::size_t skip = 0) const {
    return std::string(reinterpret_cast<const char*>(bytes.data() + chunk.offset + skip),
                       chunk.size - skip);
  }
  std::vector<std::uint8_t> bytes;
  std::vector<Chunk> chunks;
};

TEST_F(Psg1Chunks, InfoHoldsATitleAndOurSoftwareName) {
  const std::vector<Chunk> info = ListBody(chunks[2], "INFO");
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0].id, "INAM");
  EXPECT_EQ(info[1].id, "ISFT");
  const std::string title = TextOf(info[0]);
  EXPECT_GT(title.size(), 1u);
  EXPECT_EQ(title.back(), '\0');
  EXPECT_EQ(TextOf(info[1]), std::string("Orvel voice generator") + '\0');
}

// The body is 28 bytes: a four-byte count and one 24-byte cue point.
TEST_F(Psg1Chunks, OneCuePointAtTheFirstSample) {
  const std::size_t at = chunks[3].offset;
  EXPECT_EQ(U32At(bytes, at), 1u);      // cue points
  EXPECT_EQ(U32At(bytes, at + 4), 1u);  // identifier
  EXPECT_EQ(U32At(bytes, at + 8), 0u);  // position
  EXPECT_EQ(TagAt(bytes, at + 12), "data");
  EXPECT_EQ(U32At(bytes, at + 16), 0u);  // chunk start
  EXPECT_EQ(U32At(bytes, at + 20), 0u);  // block start
  EXPECT_EQ(U32At(bytes, at + 24), 0u);  // sample offset
}

TEST_F(Psg1Chunks, AssociatedDataLabelsTheLoopRegion) {
  const std::vector<Chunk> adtl = ListBody(chunks[4], "adtl");
  ASSERT_EQ(adtl.size(), 3u);
  EXPECT_EQ(adtl[0].id, "ltxt");
  EXPECT_EQ(adtl[0].size, 20u);
  // Refers to the cue point with identifier 1, as the label and the note below also do.
  EXPECT_EQ(U32At(bytes, adtl[0].offset), 1u);
  // The region's length in samples, which is the whole sound: 262864 / 2.
  EXPECT_EQ(U32At(bytes, adtl[0].offset + 4), 131432u);
  EXPECT_EQ(TagAt(bytes, adtl[0].offset + 8), "rgn ");
  EXPECT_EQ(adtl[1].id, "labl");
  EXPECT_EQ(U32At(bytes, adtl[1].offset), 1u);
  EXPECT_EQ(TextOf(adtl[1], 4), std::string("Loop 1") + '\0');
  EXPECT_EQ(adtl[2].id, "note");
  EXPECT_EQ(U32At(bytes, adtl[2].offset), 1u);
  EXPECT_EQ(TextOf(adtl[2], 4), std::string("Sampler loop") + '\0');
  // Odd-sized subchunks are padded: the list ends exactly after the padded note.
  EXPECT_EQ(adtl[2].offset + adtl[2].size + 1, chunks[4].offset + chunks[4].size);
}

TEST_F(Psg1Chunks, SamplerChunkHoldsOneLoop) {
  const std::size_t at = chunks[5].offset;
  // Nine header fields and six for the loop make 15, or 60 bytes, the chunk's whole size. 22675 is
  // the sample period in nanoseconds, 1000000000 / 44100 with the fraction dropped.
  const std::vector<std::uint32_t> expected{0, 0, 22675, 60, 0,      0, 0, 1,
                                            0, 1, 255,   0,  264672, 0, 0};
  std::vector<std::uint32_t> fields;
  for (std::size_t i = 0; i < expected.size(); ++i) fields.push_back(U32At(bytes, at + 4 * i));
  EXPECT_EQ(fields, expected);
}

}  // namespace
