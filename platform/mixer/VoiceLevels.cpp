#include "platform/mixer/VoiceLevels.h"

#include <algorithm>
#include <thread>

#include "platform/mixer/Correlate.h"
#include "platform/mixer/SharpHalfFilter.h"

namespace {

using Filter = SharpHalfFilter;
constexpr std::int64_t kHalfReach = Filter::kReach / 2;
constexpr auto kRun = static_cast<std::int64_t>(Filter::kRunLength);

float DecodeSample(const std::uint8_t* p, int bits) {
  if (bits == 8) return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
  const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  return static_cast<float>(value) / 32768.0f;
}

// Room that is written before it is read: no zeros first.
std::unique_ptr<float[]> Uninitialised(std::size_t size) {
  return std::unique_ptr<float[]>(new float[size]);
}

// A level's storage, channels x stride, with its kPad zeros on either side of each channel; the
// frames between them are for the caller to write.
std::unique_ptr<float[]> LevelStorage(std::size_t stride, int channels, std::ptrdiff_t pad) {
  auto data = Uninitialised(stride * static_cast<std::size_t>(channels));
  const auto padFrames = static_cast<std::size_t>(pad);
  for (int c = 0; c < channels; ++c) {
    float* channel = data.get() + static_cast<std::size_t>(c) * stride;
    std::fill_n(channel, padFrames, 0.0f);
    std::fill_n(channel + stride - padFrames, padFrames, 0.0f);
  }
  return data;
}

// Outputs first .. first + count - 1 of the half-rate decimation of x (any integer index):
// output m is centred on x[2m].
template <class Source>
void DecimateRange(const Source& x, std::int64_t first, std::size_t count, float* out) {
  const Filter& filter = Filter::Get();
  const std::size_t size = count + static_cast<std::size_t>(kRun);
  const auto evenBuffer = Uninitialised(size), oddBuffer = Uninitialised(size);
  float* even = evenBuffer.get();
  float* odd = oddBuffer.get();
  for (std::size_t i = 0; i < size; ++i) {
    const std::int64_t at = 2 * (first - kHalfReach + static_cast<std::int64_t>(i));
    even[i] = x(at);
    odd[i] = x(at + 1);
  }
  Correlate(even, filter.decimateEven.data(), Filter::kRunLength, out, count);
  CorrelateAdd(odd, filter.decimateOdd.data(), Filter::kRunLength, out, count);
}

// Outputs 2 first .. 2 (first + count) - 1 of the rate doubled: output 2m is centred on x[m],
// 2m + 1 halfway between x[m] and x[m + 1].
template <class Source>
void InterpolateRange(const Source& x, std::int64_t first, std::size_t count, float* out) {
  const Filter& filter = Filter::Get();
  const std::size_t size = count + static_cast<std::size_t>(kRun) + 1;
  const auto windowBuffer = Uninitialised(size), oddBuffer = Uninitialised(count);
  float* window = windowBuffer.get();
  float* odd = oddBuffer.get();
  for (std::size_t i = 0; i < size; ++i)
    window[i] = x(first - kHalfReach + static_cast<std::int64_t>(i));
  // The even outputs wait in the upper half of out, and are moved down as the odd ones are put
  // beside them: output 2m + 1 is written after even m has been read, never over one not read.
  float* even = out + count;
  Correlate(window, filter.interpolateEven.data(), Filter::kRunLength, even, count);
  Correlate(window + 1, filter.interpolateOdd.data(), Filter::kRunLength, odd, count);
  for (std::size_t m = 0; m < count; ++m) {
    const float e = even[m];
    out[2 * m] = e;
    out[2 * m + 1] = odd[m];
  }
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
  base.data = LevelStorage(base.stride, Channels(), kPad);
  // Channel by channel, with the sample size fixed per loop: simple enough to vectorise.
  for (int c = 0; c < Channels(); ++c) {
    const std::uint8_t* p =
        bytes.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(bits / 8);
    float* out = base.data.get() + static_cast<std::size_t>(c) * base.stride + kPad;
    if (bits == 8) {
      for (std::uint64_t i = 0; i < base.frames; ++i) out[i] = DecodeSample(p + i * block, 8);
    } else {
      for (std::uint64_t i = 0; i < base.frames; ++i) out[i] = DecodeSample(p + i * block, 16);
    }
  }
  // Room for every level first: the upsampled copy may be made on another thread from level 0
  // while the levels below are added, so level 0 must not move.
  m_levels.reserve(kMaxLevels);
  m_levels.push_back(std::move(base));
  {
    // The upsampled copy and the decimated levels take about as long each and need only level 0:
    // for a long voice, made side by side (half the time a voice takes to load).
    std::jthread helper;
    if (m_levels.front().frames >= kFramesWorthAThread) {
      helper = std::jthread([this] { MakeUpsampled(m_levels.front()); });
    } else {
      MakeUpsampled(m_levels.front());
    }
    for (double ratio = maxRatio;
         ratio > 2.0 && LevelCount() < kMaxLevels && m_levels.back().frames > 1; ratio /= 2.0) {
      AddDecimatedLevel();
    }
  }
}

bool VoiceLevels::Holds(std::span<const std::uint8_t> bytes, SampleFormat format) const {
  return format == m_format &&
         std::equal(bytes.begin(), bytes.end(), m_source.begin(), m_source.end());
}

float VoiceLevels::LoopedAt(int level, int channel, std::int64_t i) const {
  const Level& l = At(level);
  const auto frames = static_cast<std::int64_t>(l.frames);
  i %= frames;
  if (i < 0) i += frames;
  const auto edge = static_cast<std::int64_t>(l.edge);
  if (i < edge) return LoopHead(level, channel)[i];
  if (i >= frames - edge) return LoopTail(level, channel)[i - (frames - edge)];
  return Samples(level, channel)[i];
}

void VoiceLevels::MakeUpsampled(const Level& src) {
  Level& dst = m_upsampled;
  const std::uint64_t frames = src.frames;
  dst.frames = 2 * frames;
  dst.stride = static_cast<std::size_t>(dst.frames) + 2 * kPad;
  dst.data = LevelStorage(dst.stride, Channels(), kPad);
  const auto n = static_cast<std::int64_t>(frames);
  for (int c = 0; c < Channels(); ++c) {
    const float* in = src.data.get() + static_cast<std::size_t>(c) * src.stride + kPad;
    const auto plain = [&](std::int64_t i) { return i >= 0 && i < n ? in[i] : 0.0f; };
    InterpolateRange(plain, 0, static_cast<std::size_t>(frames),
                     dst.data.get() + static_cast<std::size_t>(c) * dst.stride + kPad);
  }

  // The ends again, as a looping voice hears them: output 2m reads x[m - kHalfReach ..
  // m + kHalfReach + 1], so only outputs within 2 kHalfReach + 4 of an end differ.
  dst.edge = std::min<std::size_t>(static_cast<std::size_t>(2 * kHalfReach + 4),
                                   static_cast<std::size_t>(dst.frames));
  const std::size_t edge = dst.edge;
  dst.loopEdges.assign(static_cast<std::size_t>(Channels()) * 2 * edge, 0.0f);
  // Whole input frames covering the edge, from the first one at or before it.
  const std::size_t inputs = (edge + 1) / 2 + 1;
  std::vector<float> doubled(2 * inputs);
  for (int c = 0; c < Channels(); ++c) {
    // Level 0 is the samples themselves: looped, it is read modulo its length.
    const float* in = src.data.get() + static_cast<std::size_t>(c) * src.stride + kPad;
    const auto looped = [&](std::int64_t i) { return in[((i % n) + n) % n]; };
    float* head = dst.loopEdges.data() + static_cast<std::size_t>(c) * 2 * edge;
    float* tail = head + edge;
    InterpolateRange(looped, 0, inputs, doubled.data());
    std::copy_n(doubled.begin(), edge, head);
    // The tail's first output, dst.frames - edge, within the doubled run that starts at the
    // input frame half-way below it.
    const auto firstOut = static_cast<std::int64_t>(dst.frames - edge);
    const std::int64_t firstIn = firstOut / 2;
    InterpolateRange(looped, firstIn, inputs, doubled.data());
    std::copy_n(doubled.begin() + (firstOut - 2 * firstIn), edge, tail);
  }
}

void VoiceLevels::AddDecimatedLevel() {
  const int above = LevelCount() - 1;
  const Level& src = m_levels.back();
  Level dst;
  dst.frames = (src.frames + 1) / 2;
  dst.stride = static_cast<std::size_t>(dst.frames) + 2 * kPad;
  dst.data = LevelStorage(dst.stride, Channels(), kPad);
  const auto srcFrames = static_cast<std::int64_t>(src.frames);
  for (int c = 0; c < Channels(); ++c) {
    const float* in = Samples(above, c);
    const auto plain = [&](std::int64_t i) { return i >= 0 && i < srcFrames ? in[i] : 0.0f; };
    DecimateRange(plain, 0, static_cast<std::size_t>(dst.frames),
                  dst.data.get() + static_cast<std::size_t>(c) * dst.stride + kPad);
  }

  // The ends again, as a looping voice hears them: output m reads the level above from
  // 2m - kReach to 2m + kReach, and that level differs near its ends by its own edge.
  const std::size_t edge =
      std::min<std::size_t>((src.edge + static_cast<std::size_t>(Filter::kReach)) / 2 + 2,
                            static_cast<std::size_t>(dst.frames));
  dst.edge = edge;
  dst.loopEdges.assign(static_cast<std::size_t>(Channels()) * 2 * edge, 0.0f);
  for (int c = 0; c < Channels(); ++c) {
    const auto looped = [&](std::int64_t i) { return LoopedAt(above, c, i); };
    float* head = dst.loopEdges.data() + static_cast<std::size_t>(c) * 2 * edge;
    DecimateRange(looped, 0, edge, head);
    DecimateRange(looped, static_cast<std::int64_t>(dst.frames - edge), edge, head + edge);
  }
  m_levels.push_back(std::move(dst));
}
