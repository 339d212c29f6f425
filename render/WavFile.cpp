#include "render/WavFile.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

}  // namespace

std::string WavHeader(std::int32_t rate, std::uint64_t frames) {
  constexpr std::uint32_t kChannels = 2;
  constexpr std::uint32_t kBlockBytes = kChannels * 2;
  const auto dataBytes = static_cast<std::uint32_t>(std::min(frames, kMaxWavFrames) * kBlockBytes);
  std::string header;
  header.reserve(44);
  header += "RIFF";
  Put32(header, 36 + dataBytes);
  header += "WAVEfmt ";
  Put32(header, 16);
  Put16(header, 1);  // PCM
  Put16(header, kChannels);
  Put32(header, static_cast<std::uint32_t>(rate));
  Put32(header, static_cast<std::uint32_t>(rate) * kBlockBytes);
  Put16(header, kBlockBytes);
  Put16(header, 16);
  header += "data";
  Put32(header, dataBytes);
  return header;
}

// What libsndfile writes for a float into a 16-bit WAV with clipping on: the float scaled to
// 32 bits, rounded to nearest (ties to even), clipped, and its upper half kept.
void ConvertToPcm16(std::span<const float> in, std::span<std::int16_t> out) {
  // 2^31 and the largest float below it: anything from there up gives 0x7FFF as a clipped
  // 0x7FFFFFFF would.
  constexpr float kScale = 2147483648.0f;
  constexpr float kHighest = 2147483520.0f;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(kScale);
  const __m128 highest = _mm_set1_ps(kHighest);
  const __m128 lowest = _mm_set1_ps(-kScale);
  for (; i + 8 <= in.size(); i += 8) {
    const auto convert = [&](const float* p) {
      const __m128 t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(p), scale), lowest), highest);
      // Rounds as the current mode says, nearest-even by default, like lrintf.
      return _mm_srai_epi32(_mm_cvtps_epi32(t), 16);
    };
    const __m128i packed = _mm_packs_epi32(convert(in.data() + i), convert(in.data() + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), packed);
  }
#endif
  for (; i < in.size(); ++i) {
    const float t = std::clamp(in[i] * kScale, -kScale, kHighest);
    out[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(std::lrintf(t)) >> 16);
  }
}

std::string Pcm16Bytes(std::span<const std::int16_t> samples) {
  std::string bytes;
  bytes.reserve(2 * samples.size());
  for (const std::int16_t sample : samples) Put16(bytes, static_cast<std::uint16_t>(sample));
  return bytes;
}
