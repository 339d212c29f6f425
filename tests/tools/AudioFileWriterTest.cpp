// The renderer's WAV writer makes its own 16-bit samples: they must be the bytes libsndfile
// itself writes for the same floats, at every rounding and clipping edge.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

#include "render/AudioFileWriter.h"
#include "render/WavFile.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

using tests::Slurp;

std::vector<float> EdgeSamples() {
  std::vector<float> samples = {0.0f,  -0.0f,  1.0f,    -1.0f,       1.5f,
                                -1.5f, 1e-30f, -1e-30f, 0.99999994f, -0.99999994f};
  // Each step of the 16-bit scale, exactly on it, half a step off and a hair either side.
  for (int k = -32769; k <= 32769; k += 7) {
    for (const float offset : {0.0f, 0.5f, -0.5f, 1e-3f, -1e-3f}) {
      samples.push_back((static_cast<float>(k) + offset) / 32768.0f);
    }
    samples.push_back(static_cast<float>(k) / 32767.0f);
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-1.1f, 1.1f);
  for (int i = 0; i < 20000; ++i) samples.push_back(any(random));
  if (samples.size() % 2 != 0) samples.push_back(0.25f);
  return samples;
}

TEST(AudioFileWriter, WavSamplesAreTheBytesLibsndfileWritesForTheFloats) {
  const TempDir temp;
  const fs::path& dir = temp.Path();
  const std::vector<float> samples = EdgeSamples();

  std::string error;
  AudioFileWriter writer;
  ASSERT_TRUE(writer.Open((dir / "ours.wav").string(), 48000, error)) << error;
  // In pieces of a period, as the renderer writes.
  for (std::size_t i = 0; i < samples.size(); i += 1536) {
    const std::size_t count = std::min<std::size_t>(1536, samples.size() - i);
    ASSERT_TRUE(writer.Write(std::span(samples).subspan(i, count), error)) << error;
  }
  ASSERT_TRUE(writer.Finish(error)) << error;

  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open((dir / "theirs.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto frames = static_cast<sf_count_t>(samples.size() / 2);
  ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);

  const std::string ours = Slurp(dir / "ours.wav");
  const std::string theirs = Slurp(dir / "theirs.wav");
  ASSERT_EQ(ours.size(), theirs.size());
  ASSERT_GT(ours.size(), 2 * samples.size());
  EXPECT_TRUE(ours == theirs);
}

// The writer Windows uses, with no libsndfile there: its header and samples alone must make the
// file libsndfile makes, for every rate a render takes and any length.
TEST(WavFile, HeaderAndSamplesAreTheFileLibsndfileWrites) {
  const TempDir temp;
  const std::vector<float> edges = EdgeSamples();
  struct Case {
    std::int32_t rate;
    std::size_t frames;
  };
  const Case cases[] = {
      {48000, 0}, {44100, 1}, {1000, 3}, {768000, 4097}, {22050, edges.size() / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames");
    const std::span<const float> samples(edges.data(), 2 * c.frames);
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string path = temp.File("theirs.wav");
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ASSERT_EQ(sf_writef_float(file, samples.data(), static_cast<sf_count_t>(c.frames)),
              static_cast<sf_count_t>(c.frames));
    sf_close(file);

    std::vector<std::int16_t> shorts(samples.size());
    ConvertToPcm16(samples, shorts);
    const std::string ours = WavHeader(c.rate, c.frames) + Pcm16Bytes(shorts);
    const std::string theirs = Slurp(path);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
  }
}

// Opens, writes a second of noise in periods and finishes, as the renderer does; false with the
// error of the first step that failed.
bool WriteTone(const std::string& path, std::int32_t rate, std::string& error, int seconds = 1) {
  AudioFileWriter writer;
  if (!writer.Open(path, rate, error)) return false;
  // Noise, so that no type can pack it much smaller than the samples themselves.
  std::minstd_rand noise(1);
  std::uniform_real_distribution<float> level(-0.5f, 0.5f);
  std::vector<float> period(2 * static_cast<std::size_t>(rate) * 16 / 1000);
  for (int call = 0; call < seconds * 63; ++call) {
    for (float& sample : period) sample = level(noise);
    if (!writer.Write(period, error)) return false;
  }
  return writer.Finish(error);
}

sf_count_t FramesIn(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  sf_close(file);
  return info.frames;
}

const char* const kAudioNames[] = {"out.wav", "out.flac", "out.ogg"};

TEST(AudioFileWriter, ASymbolicLinkIsFollowedAndKept) {
  for (const char* name : kAudioNames) {
    SCOPED_TRACE(name);
    const TempDir temp;
    fs::create_directory(temp.Path() / "renders");
    const std::string target = temp.Write(std::string("renders/") + name, "old");
    fs::create_symlink(fs::path("renders") / name, temp.Path() / name);
    std::string error;
    ASSERT_TRUE(WriteTone(temp.File(name), 48000, error)) << error;
    EXPECT_TRUE(fs::is_symlink(temp.Path() / name));
    EXPECT_EQ(FramesIn(target), 63 * 768);
    EXPECT_EQ(EntriesOf(temp.Path() / "renders"), std::vector<std::string>{name});
  }
}

class AudioFileWriterFault : public testing::TestWithParam<ReplaceFault> {};

TEST_P(AudioFileWriterFault, TheOldFileStaysNoTemporaryIsLeftAndTheMessageSaysWhy) {
  const ReplaceFault& fault = GetParam();
  for (const char* name : kAudioNames) {
    SCOPED_TRACE(name);
    const TempDir temp;
    const std::string path = temp.Write(name, "old");
    std::string error;
    {
      const ScopedReplaceFault inForce(fault);
      EXPECT_FALSE(WriteTone(path, 48000, error));
    }
    EXPECT_EQ(error, "cannot write '" + path + "': " + std::strerror(fault.error));
    EXPECT_TRUE(Slurp(path) == "old");
    EXPECT_EQ(EntriesOf(temp.Path()), std::vector<std::string>{name});
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, AudioFileWriterFault, testing::ValuesIn(ReplaceFaults()),
                         [](const testing::TestParamInfo<ReplaceFault>& param) {
                           return FaultName(param.param);
                         });

TEST(AudioFileWriter, AFullDiskIsSaidInTheSystemsWords) {
  for (const char* name : kAudioNames) {
    SCOPED_TRACE(name);
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << disk.Why();
    const std::string path = disk.File(name);
    std::ofstream(path, std::ios::binary) << "old";
    std::string error;
    // Ten seconds: more than the disk holds in any of the three types.
    EXPECT_FALSE(WriteTone(path, 48000, error, 10));
    EXPECT_EQ(error, "cannot write '" + path + "': " + std::strerror(ENOSPC));
    EXPECT_TRUE(Slurp(path) == "old");
    EXPECT_EQ(EntriesOf(disk.Path()), std::vector<std::string>{name});
  }
}

}  // namespace
