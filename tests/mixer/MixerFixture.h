#pragma once
// A mixer with helpers to make voices of 16-bit samples and pull the mix.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "tests/support/Sine.h"

using test_support::Sine;

// The highest frequency the program's buffers take (K28 O8 B+).
inline constexpr std::uint32_t kHighestFrequency = 7208960;

inline std::span<const std::uint8_t> BytesOf(const std::vector<std::int16_t>& samples) {
  return {reinterpret_cast<const std::uint8_t*>(samples.data()),
          samples.size() * sizeof(std::int16_t)};
}

class MixerFixture : public ::testing::Test {
 protected:
  explicit MixerFixture(std::uint32_t rate = 48000)
      : m_mixer(std::make_shared<SoftwareMixer>(rate, kHighestFrequency)) {}

  // A voice of these bytes in this format, its own rate `rate`, stopped at its first frame.
  MixerVoice& MakeVoice(std::span<const std::uint8_t> bytes, SampleFormat format,
                        std::uint32_t rate) {
    auto voice = MixerVoice::Create(m_mixer, format, bytes.size() / format.BytesPerFrame(), rate);
    EXPECT_NE(voice, nullptr);
    voice->SetSamples(bytes);
    m_voices.push_back(std::move(voice));
    return *m_voices.back();
  }
  // The same for interleaved 16-bit samples.
  MixerVoice& MakeVoice(const std::vector<std::int16_t>& samples, int channels,
                        std::uint32_t rate) {
    return MakeVoice(BytesOf(samples), SampleFormat{channels, 16}, rate);
  }

  std::vector<float> Render(std::size_t frames) {
    std::vector<float> out(2 * frames, 123.0f);
    m_mixer->Mix(out);
    return out;
  }

  // Frames from a voice's start to its first frame at the output.
  std::size_t Latency() const { return m_mixer->LatencyFrames(); }
  // The next `frames` frames as they are heard, from the frame at which what plays now arrives:
  // Latency() frames more are mixed, and the first Latency() of them left out.
  std::vector<float> RenderHeard(std::size_t frames) {
    const auto out = Render(frames + Latency());
    return std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(2 * Latency()), out.end());
  }

  static std::vector<float> Channel(const std::vector<float>& interleaved, int channel) {
    std::vector<float> out(interleaved.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = interleaved[2 * i + channel];
    return out;
  }

  std::shared_ptr<SoftwareMixer> m_mixer;
  std::vector<std::unique_ptr<MixerVoice>> m_voices;
};
