#pragma once
// How a voice's samples are stored: interleaved frames of one or two channels, each sample 8-bit
// unsigned (0x80 is silence) or 16-bit signed little-endian.
#include <cstddef>

struct SampleFormat {
  int channels = 1;
  int bits = 16;

  std::size_t BytesPerFrame() const { return static_cast<std::size_t>(channels * bits / 8); }
  friend bool operator==(const SampleFormat&, const SampleFormat&) = default;
};
