#include "platform/mixer/VoiceLevels.h"

#include <algorithm>
#include <array>

#include "platform/mixer/CpuFeatures.h"
#include "platform/mixer/Float8.h"
#include "platform/mixer/HalfBandFilter.h"

namespace {

// Frames at each end of a level that differ between a voice played once and a looping one: the
// filter's reach plus half of the level above's, which stays below this.
constexpr std::size_t kLoopEdge = 48;

// out[i] = centre * even[2i] + the odd taps over odd[i - kOddTaps ...], for frames outputs.
[[gnu::always_inline]] inline void FilterHalfBand(const HalfBandFilter& filter, const float* even, const float* odd,
                                                  float* out, std::size_t frames) {
  constexpr std::size_t kVectors = std::tuple_size_v<decltype(HalfBandFilter::odd)> / 8;
  Float8 taps[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v) taps[v] = Load8(filter.odd.data() + 8 * v);
  for (std::size_t i = 0; i < frames; ++i) {
    const float* x = odd + i - HalfBandFilter::kOddTaps;
    // Two sums, so that each waits on half as many steps.
    static_assert(kVectors % 2 == 0);
    Float8 acc0 = taps[0] * Load8(x);
    Float8 acc1 = taps[1] * Load8(x + 8);
    for (std::size_t v = 2; v < kVectors; v += 2) {
      acc0 += taps[v] * Load8(x + 8 * v);
      acc1 += taps[v + 1] * Load8(x + 8 * v + 8);
    }
    out[i] = filter.centre * even[2 * i] + Sum8(acc0 + acc1);
  }
}

void FilterHalfBandPlain(const HalfBandFilter& filter, const float* even, const float* odd, float* out,
                         std::size_t frames) {
  FilterHalfBand(filter, even, odd, out, frames);
}

#if defined(__x86_64__)
[[gnu::target("arch=x86-64-v3")]] void FilterHalfBandAvx(const HalfBandFilter& filter, const float* even,
                                                         const float* odd, float* out, std::size_t frames) {
  FilterHalfBand(filter, even, odd, out, frames);
}
#endif

float DecodeSample(const std::uint8_t* p, int bits) {
  if (bits == 8) return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
  const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  return static_cast<float>(value) / 32768.0f;
}

}  // namespace

VoiceLevels::VoiceLevels(std::span<const std::uint8_t> bytes, SampleFormat format, double maxRatio)
    : m_format(format) {
  m_source.assign(bytes.begin(), bytes.end());
  const int bits = format.bits;
  const std::size_t block = format.BytesPerFrame();
  Level base;
  base.frames = bytes.size() / block;
  base.stride = static_cast<std::size_t>(base.frames) + 2 * kPad;
  base.data.assign(base.stride * Channels(), 0.0f);
  // Channel by channel, with the sample size fixed per loop: simple enough to vectorise.
  for (int c = 0; c < Channels(); ++c) {
    const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(c) * (bits / 8);
    float* out = base.data.data() + static_cast<std::size_t>(c) * base.stride + kPad;
    if (bits == 8) {
      for (std::uint64_t i = 0; i < base.frames; ++i) out[i] = DecodeSample(p + i * block, 8);
    } else {
      for (std::uint64_t i = 0; i < base.frames; ++i) out[i] = DecodeSample(p + i * block, 16);
    }
  }
  m_levels.push_back(std::move(base));
  for (double ratio = maxRatio; ratio > 2.0 && LevelCount() < kMaxLevels && m_levels.back().frames > 1; ratio /= 2.0) {
    AddHalfBandLevel();
  }
}

bool VoiceLevels::Holds(std::span<const std::uint8_t> bytes, SampleFormat format) const {
  return format == m_format && std::equal(bytes.begin(), bytes.end(), m_source.begin(), m_source.end());
}

float VoiceLevels::LoopedAt(int level, int channel, std::int64_t i) const {
  const Level& l = m_levels[level];
  const auto frames = static_cast<std::int64_t>(l.frames);
  i %= frames;
  if (i < 0) i += frames;
  const auto edge = static_cast<std::int64_t>(l.edge);
  if (i < edge) return LoopHead(level, channel)[i];
  if (i >= frames - edge) return LoopTail(level, channel)[i - (frames - edge)];
  return Samples(level, channel)[i];
}

void VoiceLevels::AddHalfBandLevel() {
  const HalfBandFilter& filter = HalfBandFilter::Get();
  const Level& src = m_levels.back();
  Level dst;
  dst.frames = (src.frames + 1) / 2;
  dst.stride = static_cast<std::size_t>(dst.frames) + 2 * kPad;
  dst.data.assign(dst.stride * Channels(), 0.0f);
  // Only every other tap of a half-band filter is non-zero: the even input samples meet the
  // centre tap alone, the odd ones a plain dot product, which vectorises well.
  constexpr std::ptrdiff_t kOddPad = 32;
  static_assert(kOddPad >= static_cast<std::ptrdiff_t>(std::tuple_size_v<decltype(HalfBandFilter::odd)> -
                                                      HalfBandFilter::kOddTaps));
  std::vector<float> odd(static_cast<std::size_t>(dst.frames) + 2 * kOddPad);
  const auto srcFrames = static_cast<std::ptrdiff_t>(src.frames);
  for (int c = 0; c < Channels(); ++c) {
    const float* in = src.data.data() + static_cast<std::size_t>(c) * src.stride + kPad;
    float* out = dst.data.data() + static_cast<std::size_t>(c) * dst.stride + kPad;
    for (std::size_t j = 0; j < odd.size(); ++j) {
      const std::ptrdiff_t source = 2 * (static_cast<std::ptrdiff_t>(j) - kOddPad) + 1;
      odd[j] = source >= 0 && source < srcFrames ? in[source] : 0.0f;
    }
#if defined(__x86_64__)
    if (UseAvx2Fma()) {
      FilterHalfBandAvx(filter, in, odd.data() + kOddPad, out, dst.frames);
      continue;
    }
#endif
    FilterHalfBandPlain(filter, in, odd.data() + kOddPad, out, dst.frames);
  }

  // The ends again, as a looping voice hears them: the level above read around its ends.
  const int above = LevelCount() - 1;
  dst.edge = std::min<std::size_t>(kLoopEdge, dst.frames);
  dst.loopEdges.assign(static_cast<std::size_t>(Channels()) * 2 * dst.edge, 0.0f);
  const auto looped = [&](int c, std::int64_t i) {
    const auto centre = 2 * i;
    double acc = filter.centre * LoopedAt(above, c, centre);
    for (std::size_t k = 0; k < filter.taps.size(); ++k) {
      const auto m = static_cast<std::int64_t>(2 * k + 1);
      acc += filter.taps[k] * (LoopedAt(above, c, centre - m) + LoopedAt(above, c, centre + m));
    }
    return static_cast<float>(acc);
  };
  const auto frames = static_cast<std::int64_t>(dst.frames);
  const auto edge = static_cast<std::int64_t>(dst.edge);
  for (int c = 0; c < Channels(); ++c) {
    float* head = dst.loopEdges.data() + static_cast<std::size_t>(c) * 2 * dst.edge;
    float* tail = head + dst.edge;
    for (std::int64_t i = 0; i < edge; ++i) {
      head[i] = looped(c, i);
      tail[i] = looped(c, frames - edge + i);
    }
  }
  m_levels.push_back(std::move(dst));
}
