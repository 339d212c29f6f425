/*
 * Checks how a voice gets from a resource or a wave file into a slot's buffer, and what stays in
 * the slot when that fails. Most tests build RIFF bytes with small helpers, write them to a
 * temporary directory, load them through the manager and then inspect the fake buffer and the call
 * log. Buffer 0 is the primary one made by Init, so a count of 1 means that no voice buffer was
 * created. Lock styles and failure results must be set on the device before the load that should
 * meet them.
 */
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/files/CFile.h"
#include "sound/VoiceBytes.h"
#include "tests/sound/SoundFixture.h"

using ::testing::ElementsAre;

namespace {

// The 19 characters are one byte short of ten 2-byte frames, which makes rounding to whole frames
// visible.
const std::string kSamples = "0123456789abcdefXYZ";  // odd on purpose

// When loads is false, samples is not looked at.
struct RiffCase {
  const char* what;
  std::string bytes;
  bool loads;
  std::string samples;  // what the buffer holds when it loads
  friend void PrintTo(const RiffCase& c, std::ostream* os) { *os << c.what; }
};

std::vector<RiffCase> RiffCases() {
  const std::string fmt = Chunk("fmt ", PcmFormat());
  const std::string good = SimpleWave(kSamples);
  std::string wrongRiff = good;
  // Only index 3 really changes, turning "RIFF" into "RIFX".
  wrongRiff[0] = 'R', wrongRiff[3] = 'X';
  std::string wrongWave = good;
  // The first 12 bytes are "RIFF", a 4-byte size and "WAVE", so the form mark is at offset 8 and
  // the first chunk's mark at 12.
  wrongWave.replace(8, 4, "AVI ");
  std::string wrongFmt = good;
  wrongFmt.replace(12, 4, "fmt_");
  // A 32-bit walk would wrap back to a "data" header planted earlier in the bytes.
  const DWORD wrapToFormatBody = 0xFFFFFFFFu - 44 + 1 + 20;
  // The junk body starts at 44 and claims 2^32 - 24 bytes. In 32 bits the next header would be at
  // 44 - 24 = 20, where the format body holds a complete "data" chunk with "PLNT" as its samples.
  const std::string plantedInFormat =
      Riff(Chunk("fmt ", "data" + Le32(4) + "PLNT" + std::string(4, '\0')) +
           Chunk("junk", wrapToFormatBody, "zz"));
  // The format body starts at 20 and claims 2^32 - 16 bytes, so a 32-bit sum would give 4. That is
  // the RIFF size field, which the next statement overwrites with "data".
  std::string plantedInRiffSize = Riff(Chunk("fmt ", 0xFFFFFFF0u, PcmFormat()));
  plantedInRiffSize.replace(4, 4, "data");
  // Chunks are walked by their exact size, with no pad byte after an odd one: three junk bytes
  // must be followed directly by "data", and an added zero byte makes the walk miss it. Rounding
  // to frames happens only when the claimed data size exceeds what is present: 19 bytes claimed as
  // 1000 become 18, while 19 claimed as 19 stay 19.
  return {
      {"simple", good, true, kSamples},
      {"RIFF mark wrong", wrongRiff, false, ""},
      {"WAVE mark wrong", wrongWave, false, ""},
      {"fmt mark wrong", wrongFmt, false, ""},
      {"empty file", "", false, ""},
      {"19 bytes", good.substr(0, 19), false, ""},
      {"header only", good.substr(0, 20), false, ""},
      {"odd format size", Riff(Chunk("fmt ", PcmFormat() + "\x07") + Chunk("data", kSamples)), true,
       kSamples},
      {"odd chunk before data", Riff(fmt + Chunk("junk", "abc") + Chunk("data", kSamples)), true,
       kSamples},
      {"pad byte not skipped",
       Riff(fmt + Chunk("junk", "abc") + std::string(1, '\0') + Chunk("data", kSamples)), false,
       ""},
      {"LIST before data",
       Riff(fmt + Chunk("LIST", "INFOINAM\x04\0\0\0tone") + Chunk("data", kSamples)), true,
       kSamples},
      {"chunks after data ignored",
       Riff(fmt + Chunk("data", kSamples) + Chunk("cue ", std::string(28, '\1'))), true, kSamples},
      {"no data chunk", Riff(fmt + Chunk("LIST", "INFO")), false, ""},
      {"data header cut short", Riff(fmt + "dat"), false, ""},
      {"chunk size past the end", Riff(fmt + Chunk("junk", 1000, "ab") + Chunk("data", "x")), false,
       ""},
      {"format size past the end", Riff(Chunk("fmt ", 0x7FFFFFFF, PcmFormat())), false, ""},
      {"walk would wrap into the format body", plantedInFormat, false, ""},
      {"format size would wrap into the header", plantedInRiffSize, false, ""},
      // Cut to the whole 2-byte frames present.
      {"data size past the end is cut to the frames present",
       Riff(fmt + Chunk("data", 1000, kSamples)), true, kSamples.substr(0, 18)},
      {"data size past the end with whole frames", Riff(fmt + Chunk("data", 1000, kSamples + "!")),
       true, kSamples + "!"},
      {"data size of 4 GiB - 1", Riff(fmt + Chunk("data", 0xFFFFFFFFu, kSamples)), true,
       kSamples.substr(0, 18)},
      {"empty data chunk", Riff(fmt + Chunk("data", "")), true, ""},
  };
}

class LoadVoiceRiff : public SoundManagerTest, public ::testing::WithParamInterface<RiffCase> {};

TEST_P(LoadVoiceRiff, AcceptsExactlyTheVoicesWithAFormatAndADataChunk) {
  const RiffCase& c = GetParam();
  ASSERT_TRUE(Init());
  const std::string path = WriteVoice("voice.wav", c.bytes);
  EXPECT_EQ(manager.LoadVoice(5, path, 9, 0), c.loads);
  if (c.loads) {
    FakeBuffer* buffer = BufferOf(5);
    ASSERT_NE(buffer, nullptr);
    // An empty data chunk takes this path too: the load succeeds with a buffer of zero bytes.
    EXPECT_EQ(buffer->desc.dwBufferBytes, c.samples.size());
    EXPECT_EQ(buffer->Contents(), Bytes(c.samples));
    // Even an ordinary lock has spare bytes behind it in the fake, so a copy that runs past the
    // voice is noticed.
    EXPECT_TRUE(buffer->SlackUntouched());
  } else {
    EXPECT_EQ(manager.SlotBuffer(5), nullptr);
    EXPECT_EQ(device.buffers.size(), 1u);  // no slot buffer was even asked for
    EXPECT_TRUE(manager.Slot(5).name.empty());
  }
  // Whatever the outcome, the file is closed again: an exclusive opener gets it.
  CFile check;
  EXPECT_TRUE(
      check.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoadVoiceRiff, ::testing::ValuesIn(RiffCases()),
                         [](const auto& testCase) {
                           std::string name = testCase.param.what;
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for negative char
                             // values. The names must still differ after the replacement, since
                             // GoogleTest rejects duplicates.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// One lock covers the whole voice from offset 0, and the unlock passes the same region back with a
// null second part. Volume, pan and rate start at 0, while loop and priority come from the
// arguments.
TEST_F(SoundManagerTest, LoadVoiceDescribesFillsAndRecordsTheSlot) {
  ASSERT_TRUE(Init());
  log.calls.clear();
  const std::string path = WriteVoice("bass.wav", SimpleWave(kSamples));
  ASSERT_TRUE(manager.LoadVoice(2, path, 2, 1));
  EXPECT_THAT(log.calls, ElementsAre("CreateSoundBuffer secondary", "b1.Lock 0 19 0",
                                     "b1.Unlock 0 19 null 0"));
  const FakeBuffer* buffer = BufferOf(2);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->desc.dwSize, kDescriptionSize);
  EXPECT_EQ(buffer->desc.dwFlags, 0x80E2u);
  EXPECT_EQ(buffer->desc.dwBufferBytes, 19u);
  EXPECT_EQ(buffer->desc.dwReserved, 0u);
  EXPECT_EQ(std::memcmp(&buffer->desc.guid3DAlgorithm, &GUID_NULL, sizeof(GUID)), 0);
  // The format chunk body goes to the device unchanged (with the two bytes after it: cbSize).
  EXPECT_EQ(buffer->format, Bytes(PcmFormat() + "da"));
  EXPECT_EQ(buffer->Contents(), Bytes(kSamples));
  const SoundSlot& slot = manager.Slot(2);
  EXPECT_EQ(slot.name, path);
  EXPECT_EQ(slot.volume, 0);
  EXPECT_EQ(slot.pan, 0);
  EXPECT_EQ(slot.rate, 0);
  EXPECT_EQ(slot.loop, 1);
  EXPECT_EQ(slot.priority, 2);
}

TEST_F(SoundManagerTest, AFormatChunkAgainstTheEndIsHandedOverPaddedWithZeros) {
  ASSERT_TRUE(Init());
  // F = 0: the data header sits where the format would, and the voice ends 10 bytes later.
  ASSERT_TRUE(LoadBytes(0, Riff(Chunk("fmt ", "") + Chunk("data", "\x01\x02"))));
  const FakeBuffer* buffer = BufferOf(0);
  ASSERT_NE(buffer, nullptr);
  std::vector<BYTE> expected = Bytes(Chunk("data", "\x01\x02"));
  // The format position is 20, and the data header with its two samples fills 10 bytes from there.
  // The remaining 8 of the 18 in a WAVEFORMATEX must be zeros, not bytes read past the end of the
  // voice.
  expected.resize(sizeof(WAVEFORMATEX), 0);
  EXPECT_EQ(buffer->format, expected);
}

TEST_F(SoundManagerTest, ASplitLockGetsTheBodyInOrderAcrossBothParts) {
  ASSERT_TRUE(Init());
  // The fake copies the style into a buffer when it creates it, so this has to come before the
  // load.
  device.nextLockStyle = FakeBuffer::LockStyle::split;
  device.nextSplitAt = 7;
  ASSERT_TRUE(LoadBytes(1, SimpleWave(kSamples)));
  const FakeBuffer* buffer = BufferOf(1);
  ASSERT_NE(buffer, nullptr);
  // First part (the buffer's tail) gets the first 7 bytes, the second part the other 12.
  EXPECT_EQ(buffer->Contents(), Bytes(kSamples.substr(7) + kSamples.substr(0, 7)));
  // Part one lies at offset 19 - 7 = 12 and part two at offset 0, and both go back with the sizes
  // that Lock gave.
  EXPECT_EQ(log.calls.back(), "b1.Unlock 12 7 0 12");
}

TEST_F(SoundManagerTest, APartLargerThanTheVoiceGetsOnlyTheVoicesBytes) {
  ASSERT_TRUE(Init());
  // For 19 bytes the first part is offered as 27 and the second as 8, so the copy has to stop at
  // the voice's length, not at the size of the parts.
  device.nextLockStyle = FakeBuffer::LockStyle::oversized;
  ASSERT_TRUE(LoadBytes(1, SimpleWave(kSamples)));
  const FakeBuffer* buffer = BufferOf(1);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Contents(), Bytes(kSamples));
  EXPECT_TRUE(buffer->SlackUntouched());
  EXPECT_EQ(log.calls.back(), "b1.Unlock 0 27 27 8");  // unlocked as locked
}

TEST_F(SoundManagerTest, AFailedLockCopiesNothingAndFailsTheLoad) {
  ASSERT_TRUE(Init());
  // The first load fills slot 4 with priority 4 and loop 1, values that the failing load would
  // change to 8 and 0.
  ASSERT_TRUE(LoadBytes(4, SimpleWave("old!"), 4, 1));
  device.nextLockStyle = FakeBuffer::LockStyle::fail;
  EXPECT_FALSE(LoadBytes(4, SimpleWave(kSamples), 8, 0));
  EXPECT_EQ(manager.SlotBuffer(4), nullptr);
  // The device keeps the buffer object after its last release, so the test can still read its
  // count and memory. The count of 0 shows that a buffer whose lock failed is released, not
  // leaked.
  FakeBuffer* refused = device.Last();
  EXPECT_EQ(refused->references, 0);
  EXPECT_EQ(refused->Contents(), std::vector<BYTE>(kSamples.size(), FakeBuffer::kUntouched));
  EXPECT_EQ(manager.Slot(4).priority, 4);  // the record of the earlier load stays
  EXPECT_EQ(manager.Slot(4).loop, 1);
}

TEST_F(SoundManagerTest, ARefusedBufferLeavesTheSlotEmptyEvenIfTheDeviceScribbled) {
  ASSERT_TRUE(Init());
  device.secondaryResult = DSERR_BADFORMAT;
  // On refusal the fake now writes a bogus non-null address to the output pointer. The slot must
  // go by the result code: a kept pointer would be used by the stop and flush below.
  device.scribbleOnFailure = true;
  log.calls.clear();
  EXPECT_FALSE(LoadBytes(6, SimpleWave(kSamples)));
  EXPECT_EQ(manager.SlotBuffer(6), nullptr);
  EXPECT_THAT(log.calls, ElementsAre("CreateSoundBuffer secondary"));
  manager.RequestPlay(6, 0, 0, 44100);
  manager.StopSlot(6);
  manager.FlushRequests();
  EXPECT_EQ(log.calls.size(), 1u);
}

// The old buffer is released even though the new file cannot be opened, so a failed reload leaves
// the slot silent. The record survives: priority stays 3 instead of 9, and the last requested
// volume, pan and rate remain.
TEST_F(SoundManagerTest, AFailedReloadReleasesTheOldVoiceAndKeepsItsRecord) {
  ASSERT_TRUE(Init());
  const std::string path = WriteVoice("first.wav", SimpleWave(kSamples));
  ASSERT_TRUE(manager.LoadVoice(3, path, 3, 1));
  FakeBuffer* first = BufferOf(3);
  manager.RequestPlay(3, -500, 200, 22050);
  manager.FlushRequests();
  // Clearing the log here leaves only what the reload does, which is a single release.
  log.calls.clear();

  EXPECT_FALSE(manager.LoadVoice(3, dir.File("missing.wav"), 9, 0));
  EXPECT_THAT(log.calls, ElementsAre("b1.Release"));
  EXPECT_EQ(first->references, 0);
  EXPECT_EQ(manager.SlotBuffer(3), nullptr);
  const SoundSlot& slot = manager.Slot(3);
  EXPECT_EQ(slot.name, path);
  EXPECT_EQ(slot.volume, -500);
  EXPECT_EQ(slot.pan, 200);
  EXPECT_EQ(slot.rate, 22050);
  EXPECT_EQ(slot.loop, 1);
  EXPECT_EQ(slot.priority, 3);
  // From now on the slot is ignored.
  log.calls.clear();
  manager.RequestPlay(3, 0, 0, 44100);
  manager.FlushRequests();
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(SoundManagerTest, ASuccessfulReloadReplacesTheVoiceAndResetsTheParameters) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(LoadBytes(0, SimpleWave("aaaa"), 5, 1));
  FakeBuffer* first = BufferOf(0);
  manager.RequestPlay(0, -1, -2, 3);
  ASSERT_TRUE(LoadBytes(0, SimpleWave("bb"), 6, 0));
  EXPECT_EQ(first->references, 0);
  // Comparing addresses is meaningful because the fake device still owns the released buffer, so
  // its address cannot be reused for the new one.
  EXPECT_NE(BufferOf(0), first);
  EXPECT_EQ(BufferOf(0)->Contents(), Bytes("bb"));
  EXPECT_EQ(manager.Slot(0).volume, 0);
  EXPECT_EQ(manager.Slot(0).pan, 0);
  EXPECT_EQ(manager.Slot(0).rate, 0);
  EXPECT_EQ(manager.Slot(0).priority, 6);
  EXPECT_EQ(manager.Slot(0).loop, 0);
}

TEST_F(SoundManagerTest, UnreadableFilesFailTheLoad) {
  ASSERT_TRUE(Init());
  std::filesystem::create_directory(dir.Path() / "folder");
  const std::string path = WriteVoice("held.wav", SimpleWave(kSamples));
  CFile holder;  // another program holds the file exclusively
  ASSERT_TRUE(
      holder.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
  // The names cover a file that is held open, a directory, a missing file, an empty name and a
  // name of 300 characters, longer than common file systems allow.
  for (const std::string& name :
       {path, dir.File("folder"), dir.File("missing.wav"), std::string(), std::string(300, 'v')}) {
    EXPECT_FALSE(manager.LoadVoice(0, name, 0, 0)) << name;
    EXPECT_EQ(manager.SlotBuffer(0), nullptr);
  }
  EXPECT_EQ(device.buffers.size(), 1u);
}

TEST_F(SoundManagerTest, AFileOfFourGibibytesIsRefusedWithoutReadingIt) {
  ASSERT_TRUE(Init());
  // Sparse: a valid voice at the front, then a hole up to 4 GiB.
  const std::string path = WriteVoice("huge.wav", SimpleWave(kSamples));
  // 2^32 has its low 32 bits all clear, so a length cut to 32 bits would come out as 0.
  ASSERT_TRUE(SetFileLength(path, 0x100000000ull));
  EXPECT_FALSE(manager.LoadVoice(0, path, 0, 0));
  EXPECT_EQ(manager.SlotBuffer(0), nullptr);
  EXPECT_EQ(device.buffers.size(), 1u);
}

TEST_F(SoundManagerTest, RelativeNamesAreFoundInTheCurrentDirectory) {
  ASSERT_TRUE(Init());
  WriteVoice("bass.wav", SimpleWave(kSamples));
  CurrentDirectory here(dir.Path());
  EXPECT_TRUE(manager.LoadVoice(0, "bass.wav", 0, 0));
  // The second name is .\bass.wav, so a backslash has to work as a path separator as well.
  EXPECT_TRUE(manager.LoadVoice(1, ".\\bass.wav", 1, 0));
}

struct BuiltInCase {
  const char* name;
  DWORD bufferBytes;
  friend void PrintTo(const BuiltInCase& c, std::ostream* os) { *os << c.name; }
};

class BuiltInVoice : public SoundManagerTest, public ::testing::WithParamInterface<BuiltInCase> {};

TEST_P(BuiltInVoice, LoadsFromTheResourceTable) {
  // No file is written in this test, so the name can only be resolved through the resource table.
  ASSERT_TRUE(Init());
  ASSERT_TRUE(manager.LoadVoice(0, GetParam().name, 0, 0));
  const FakeBuffer* buffer = BufferOf(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->desc.dwBufferBytes, GetParam().bufferBytes);
  WAVEFORMATEX format{};
  // The fake stores the format as plain bytes, always sizeof(WAVEFORMATEX) of them, so they are
  // copied into a real structure before its fields are read.
  std::memcpy(&format, buffer->format.data(), sizeof format);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nChannels, 1);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  // 44100 frames of 2 bytes each make 88200 bytes per second, so the 262864 bytes of WAVE_PSG1
  // last just under three seconds.
  EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(format.nBlockAlign, 2);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(manager.Slot(0).name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Voices, BuiltInVoice,
                         ::testing::Values(BuiltInCase{"WAVE_PSG1", 262864},
                                           BuiltInCase{"WAVE_NOISE1", 82908}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SoundManagerTest, AResourceIsPreferredToAFileOfTheSameName) {
  ASSERT_TRUE(Init());
  // The file holds 19 sample bytes and the resource 82908, so the buffer size alone tells which of
  // the two was loaded.
  WriteVoice("WAVE_NOISE1", SimpleWave(kSamples));
  WriteVoice("not_a_resource", SimpleWave(kSamples));
  CurrentDirectory here(dir.Path());
  ASSERT_TRUE(manager.LoadVoice(0, "WAVE_NOISE1", 0, 0));
  EXPECT_EQ(BufferOf(0)->desc.dwBufferBytes, 82908u);
  // A name that is not in the resource table falls back to the file.
  ASSERT_TRUE(manager.LoadVoice(1, "not_a_resource", 1, 0));
  EXPECT_EQ(BufferOf(1)->desc.dwBufferBytes, kSamples.size());
}

struct VoiceSizeCase {
  const char* what;
  std::uint64_t fileBytes;
  bool loads;
};

class LoadVoiceSize : public SoundManagerTest,
                      public ::testing::WithParamInterface<VoiceSizeCase> {};

// A sparse file of the given size that starts as a voice whose data chunk claims the largest
// buffer the device takes; the rest of the file reads as zeros.
TEST_P(LoadVoiceSize, AFileTooLargeForAnyBufferIsRefusedFromItsSize) {
  const VoiceSizeCase& c = GetParam();
  ASSERT_TRUE(Init());
  const std::string path =
      WriteVoice("huge.wav", Riff(Chunk("fmt ", PcmFormat()) + Chunk("data", DSBSIZE_MAX, "")));
  // Only the header is written; extending the file supplies the claimed samples as zeros without
  // storing them.
  ASSERT_TRUE(SetFileLength(path, c.fileBytes));
  EXPECT_EQ(manager.LoadVoice(3, path, 0, 0), c.loads);
  if (c.loads) {
    ASSERT_NE(BufferOf(3), nullptr);
    // The fake really allocates this buffer, about 256 MiB, so the cases that load need that much
    // memory.
    EXPECT_EQ(BufferOf(3)->desc.dwBufferBytes, DSBSIZE_MAX);
  } else {
    EXPECT_EQ(manager.SlotBuffer(3), nullptr);
    EXPECT_EQ(device.buffers.size(), 1u);  // no slot buffer was asked for
  }
}

// 12 bytes of RIFF header, 8 of format chunk header, 16 of format and 8 of data chunk header.
constexpr std::uint64_t kWaveHeaderBytes = 44;

// In the first case the claimed data ends exactly at the end of the file, so nothing is cut.
// Longer files still load up to kMaxVoiceFileBytes, and one byte more is refused although the
// voice at the front is valid. The sizes from 4 GiB up do not fit in 32 bits: cut down, 4 GiB
// would read as 0 and 5 GiB as 1 GiB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LoadVoiceSize,
    ::testing::Values(VoiceSizeCase{"largest buffer and its header", DSBSIZE_MAX + kWaveHeaderBytes,
                                    true},
                      VoiceSizeCase{"largest file read", kMaxVoiceFileBytes, true},
                      VoiceSizeCase{"one byte more", kMaxVoiceFileBytes + 1, false},
                      VoiceSizeCase{"4 GiB less one", (std::uint64_t{1} << 32) - 1, false},
                      VoiceSizeCase{"4 GiB", std::uint64_t{1} << 32, false},
                      VoiceSizeCase{"5 GiB", std::uint64_t{5} << 30, false}),
    [](const testing::TestParamInfo<VoiceSizeCase>& param) {
      std::string name = param.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
