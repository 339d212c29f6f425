/*
 * Checks the voices built into the program through the Windows-style resource calls. A lookup goes
 * from FindResourceA to a handle, then through LoadResource and LockResource to the bytes, with
 * SizeofResource giving their count. The tests cover which names are found, whether the embedded
 * bytes equal the files on disk, and what the calls return for a foreign module, null arguments
 * and numeric identifiers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/resources/Resources.h"
#include "tests/voices/WaveBytes.h"

namespace {

// One lookup and its expected outcome; size doubles as the flag for a name that must not be found.
struct Lookup {
  const char* name;
  const char* type;
  DWORD size;  // 0: not found
};

class ResourceLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(ResourceLookup, FindsExactlyTheBuiltInVoices) {
  const Lookup& lookup = GetParam();
  HRSRC resource = FindResourceA(nullptr, lookup.name, lookup.type);
  if (lookup.size == 0) {
    EXPECT_EQ(resource, nullptr);
    return;
  }
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, resource), lookup.size);
  const auto* bytes =
      static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  ASSERT_NE(bytes, nullptr);
  // In a RIFF file the tag is followed by a four-byte size, so the form type stands at byte 8 with
  // the format chunk's id directly after it.
  EXPECT_EQ(std::memcmp(bytes, "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(bytes + 8, "WAVEfmt ", 8), 0);
}

// The misses are near ones: a trailing space, a shortened name, a file name or path, an empty name
// or type, and a numeric form.
INSTANTIATE_TEST_SUITE_P(
    Names, ResourceLookup,
    ::testing::Values(Lookup{"WAVE_PSG1", "WAVE", 263184}, Lookup{"WAVE_NOISE1", "WAVE", 82952},
                      Lookup{"wave_psg1", "wave", 263184}, Lookup{"Wave_Noise1", "WaVe", 82952},
                      Lookup{"WAVE_PSG2", "WAVE", 0}, Lookup{"WAVE_PSG", "WAVE", 0},
                      Lookup{"WAVE_PSG1 ", "WAVE", 0}, Lookup{"", "WAVE", 0},
                      Lookup{"WAVE_PSG1.wav", "WAVE", 0}, Lookup{"res/WAVE_PSG1.wav", "WAVE", 0},
                      Lookup{"WAVE_PSG1", "WAV", 0}, Lookup{"WAVE_PSG1", "RCDATA", 0},
                      Lookup{"WAVE_NOISE1", "", 0}, Lookup{"#1", "WAVE", 0}));

TEST(ResourceTable, EmbeddedBytesAreTheCommittedFiles) {
  for (const char* name : {"WAVE_PSG1", "WAVE_NOISE1"}) {
    const std::vector<std::uint8_t> file = voicetest::ReadBytes(voicetest::VoicePath(name));
    HRSRC resource = FindResourceA(nullptr, name, "WAVE");
    ASSERT_NE(resource, nullptr) << name;
    // This has to be an assertion that stops the test: memcmp below reads file.size() bytes from
    // the resource, which must be at least that long.
    ASSERT_EQ(SizeofResource(nullptr, resource), file.size()) << name;
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    EXPECT_EQ(std::memcmp(bytes, file.data(), file.size()), 0) << name;
  }
}

TEST(ResourceTable, AnotherModuleHasNoResources) {
  // A made-up handle value; a null module stands for the program itself.
  auto* other = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
  EXPECT_EQ(FindResourceA(other, "WAVE_PSG1", "WAVE"), nullptr);
  HRSRC own = FindResourceA(nullptr, "WAVE_PSG1", "WAVE");
  ASSERT_NE(own, nullptr);
  // The handle is valid, found through the null module, so it is the module argument alone that
  // makes these calls fail.
  EXPECT_EQ(LoadResource(other, own), nullptr);
  EXPECT_EQ(SizeofResource(other, own), 0u);
}

// Null passes down the chain, so the result of a failed FindResourceA can go straight into the
// later calls and ends as null or 0.
TEST(ResourceTable, NullArgumentsFindNothing) {
  EXPECT_EQ(FindResourceA(nullptr, nullptr, "WAVE"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "WAVE_PSG1", nullptr), nullptr);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(ResourceTable, NumericIdentifiersDoNotMatchNames) {
  // MAKEINTRESOURCE values are numbers, never text: no built-in voice answers to one.
  for (std::uintptr_t id : {1u, 128u, 137u, 0xFFFFu}) {
    // Such small pointer values aren't addresses of text, so the lookup has to recognise them
    // before reading any characters; 0xFFFF is the largest.
    EXPECT_EQ(FindResourceA(nullptr, reinterpret_cast<LPCSTR>(id), "WAVE"), nullptr) << id;
    EXPECT_EQ(FindResourceA(nullptr, "WAVE_PSG1", reinterpret_cast<LPCSTR>(id)), nullptr) << id;
  }
}

}  // namespace
