#include "platform/mixer/VoiceLevels.h"

#include <algorithm>
#include <numeric>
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
  MakeLoopEdges(0);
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

bool VoiceLevels::WholeLoop(int level) const {
  return level == 0 || Frames(0) % (std::uint64_t{1} << level) == 0;
}

int VoiceLevels::LoopPasses(int level) const {
  if (!HasTiled(level)) return 1;
  const std::uint64_t step = std::uint64_t{1} << level;
  return static_cast<int>(m_tiled[static_cast<std::size_t>(level)].frames * step / Frames(0));
}

void VoiceLevels::MakeTiled(int level) {
  if (m_tiled.size() < static_cast<std::size_t>(level) + 1)
    m_tiled.resize(static_cast<std::size_t>(level) + 1);
  const std::uint64_t n = Frames(0);
  const std::uint64_t step = std::uint64_t{1} << level;
  const std::uint64_t passes = step / std::gcd(n, step);
  // The reader's position runs over the passes in 32.32 fixed point.
  if (n * passes >= (std::uint64_t{1} << 31)) return;
  const int above = HasTiled(level - 1) ? kTiled + level - 1 : level - 1;
  Level dst;
  dst.frames = n * passes / step;
  dst.stride = static_cast<std::size_t>(dst.frames) + 2 * kPad;
  dst.data = LevelStorage(dst.stride, Channels(), kPad);
  for (int c = 0; c < Channels(); ++c) {
    const auto looped = [&](std::int64_t i) { return WholeLoopAt(above, c, i); };
    DecimateRange(looped, 0, static_cast<std::size_t>(dst.frames),
                  dst.data.get() + static_cast<std::size_t>(c) * dst.stride + kPad);
  }
  // Made from the loop throughout: only what lies past its ends is to be added.
  dst.edge = 0;
  m_tiled[static_cast<std::size_t>(level)] = std::move(dst);
  MakeLoopEdges(kTiled + level);
}

float VoiceLevels::WholeLoopAt(int level, int channel, std::int64_t i) const {
  const Level& l = At(level);
  const auto frames = static_cast<std::int64_t>(l.frames);
  i %= frames;
  if (i < 0) i += frames;
  const auto edge = static_cast<std::int64_t>(l.edge);
  if (i < edge) return LoopHead(level, channel)[i];
  if (i >= frames - edge) return LoopTail(level, channel)[i - (frames - edge)];
  return Samples(level, channel)[i];
}

bool VoiceLevels::HasTiled(int level) const {
  return static_cast<std::size_t>(level) < m_tiled.size() &&
         m_tiled[static_cast<std::size_t>(level)].frames != 0;
}

float VoiceLevels::LoopAt(int level, int channel, std::int64_t i) const {
  // Frame i of the first pass is frame i of the copy over several passes, whose frames before
  // and after that pass belong to the passes before and after it.
  if (!WholeLoop(level) && HasTiled(level)) return WholeLoopAt(kTiled + level, channel, i);
  return WholeLoopAt(level, channel, i);
}

void VoiceLevels::MakeLoopEdges(int level) {
  Level& l = level >= kTiled       ? m_tiled[static_cast<std::size_t>(level - kTiled)]
             : level == kUpsampled ? m_upsampled
                                   : m_levels[static_cast<std::size_t>(level)];
  const std::size_t edge = l.edge;
  const auto frames = static_cast<std::int64_t>(l.frames);
  const std::size_t run = edge + kLoopReach;
  l.loopEdges.assign(static_cast<std::size_t>(Channels()) * 2 * run, 0.0f);
  const std::int64_t headFirst = -kLoopReach;
  const std::int64_t tailFirst = frames - static_cast<std::int64_t>(edge);
  for (int c = 0; c < Channels(); ++c) {
    float* head = l.loopEdges.data() + static_cast<std::size_t>(c) * 2 * run;
    float* tail = head + run;
    if (level == 0 || level >= kTiled) {
      // Frames made from the loop itself, read around it (no edge: only what lies past the
      // ends).
      for (std::size_t k = 0; k < run; ++k) {
        head[k] = WholeLoopAt(level, c, headFirst + static_cast<std::int64_t>(k));
        tail[k] = WholeLoopAt(level, c, tailFirst + static_cast<std::int64_t>(k));
      }
    } else if (level == kUpsampled) {
      // Level 0 read modulo its length, doubled: a run of outputs from the input frame at or
      // before its first one.
      const auto n = static_cast<std::int64_t>(Frames(0));
      const float* in = Samples(0, c);
      const auto looped = [&](std::int64_t i) { return in[((i % n) + n) % n]; };
      const std::size_t inputs = (run + 1) / 2 + 1;
      std::vector<float> doubled(2 * inputs);
      for (const auto& [firstOut, into] :
           {std::pair{headFirst, head}, std::pair{tailFirst, tail}}) {
        const std::int64_t firstIn = firstOut >= 0 ? firstOut / 2 : -((1 - firstOut) / 2);
        InterpolateRange(looped, firstIn, inputs, doubled.data());
        std::copy_n(doubled.begin() + (firstOut - 2 * firstIn), run, into);
      }
    } else if (!WholeLoop(level) && HasTiled(level)) {
      for (std::size_t k = 0; k < run; ++k) {
        head[k] = LoopAt(level, c, headFirst + static_cast<std::int64_t>(k));
        tail[k] = LoopAt(level, c, tailFirst + static_cast<std::int64_t>(k));
      }
    } else {
      const auto looped = [&](std::int64_t i) { return LoopAt(level - 1, c, i); };
      DecimateRange(looped, headFirst, run, head);
      DecimateRange(looped, tailFirst, run, tail);
    }
  }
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
  MakeLoopEdges(kUpsampled);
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
  dst.edge = std::min<std::size_t>((src.edge + static_cast<std::size_t>(Filter::kReach)) / 2 + 2,
                                   static_cast<std::size_t>(dst.frames));
  m_levels.push_back(std::move(dst));
  if (!WholeLoop(LevelCount() - 1)) MakeTiled(LevelCount() - 1);
  MakeLoopEdges(LevelCount() - 1);
}
