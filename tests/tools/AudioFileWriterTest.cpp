// The renderer's WAV writer makes its own 16-bit samples: they must be the bytes libsndfile
// itself writes for the same floats, at every rounding and clipping edge.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

#include "tools/orvel-render/AudioFileWriter.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> EdgeSamples() {
  std::vector<float> samples = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 1e-30f, -1e-30f, 0.99999994f, -0.99999994f};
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

}  // namespace
