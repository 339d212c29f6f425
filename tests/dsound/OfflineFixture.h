#pragma once
// An offline device with helpers to make 16-bit buffers and pull the mix.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/OfflineDevice.h"
#include "tests/support/Sine.h"

inline WAVEFORMATEX PcmFormat(WORD channels, DWORD rate, WORD bits) {
  const auto block = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

inline constexpr DWORD kAllControls = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                      DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

inline DSBUFFERDESC SecondaryDesc(const WAVEFORMATEX& format, DWORD bytes,
                                  DWORD flags = kAllControls) {
  return DSBUFFERDESC{DSBUFFERDESC_SIZE, flags, bytes, 0, &format, GUID_NULL};
}

using test_support::Sine;

class OfflineFixture : public ::testing::Test {
 protected:
  explicit OfflineFixture(std::uint32_t rate = 48000) : m_offline(rate) {
    m_device = m_offline.CreateDevice();
  }
  ~OfflineFixture() override {
    for (IDirectSoundBuffer* buffer : m_buffers) buffer->Release();
    m_device->Release();
  }

  // A buffer holding the given interleaved 16-bit samples, written through Lock/Unlock.
  IDirectSoundBuffer* MakeBuffer(const std::vector<std::int16_t>& samples, WORD channels,
                                 DWORD rate, DWORD flags = kAllControls) {
    const WAVEFORMATEX format = PcmFormat(channels, rate, 16);
    const auto bytes = static_cast<DWORD>(samples.size() * 2);
    const DSBUFFERDESC desc = SecondaryDesc(format, bytes, flags);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer == nullptr) return nullptr;
    LPVOID part1 = nullptr, part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    EXPECT_EQ(buffer->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, bytes);
    std::memcpy(part1, samples.data(), bytes1);
    EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
    m_buffers.push_back(buffer);
    return buffer;
  }

  std::vector<float> Render(std::size_t frames) {
    std::vector<float> out(2 * frames, 123.0f);
    m_offline.Render(out);
    return out;
  }

  // Frames from a buffer's start to its first frame at the output.
  std::size_t Latency() const { return m_offline.LatencyFrames(); }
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

  OfflineDevice m_offline;
  IDirectSound* m_device = nullptr;
  std::vector<IDirectSoundBuffer*> m_buffers;
};
