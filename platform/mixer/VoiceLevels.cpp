#include "platform/mixer/VoiceLevels.h"

#include <algorithm>
#include <numeric>

#include "platform/mixer/Correlate.h"
#include "platform/mixer/SharpHalfFilter.h"

namespace {

using Filter = SharpHalfFilter;
constexpr std::int64_t kHalfReach = Filter::kReach / 2;
constexpr auto kRun = static_cast<std::int64_t>(Filter::kRunLength);
// Outputs made per step of the filters below, with their inputs on the stack: making a copy
// allocates nothing beyond the storage it was given when the voice was loaded.
constexpr std::size_t kChunk = 1024;

float DecodeSample(const std::uint8_t* p, int bits) {
  if (bits == 8) return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
  const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  return static_cast<float>(value) / 32768.0f;
}

// A level's storage, channels x stride, with its kPad zeros on either side of each channel; the
// frames between them are for the maker to write. Not a vector: a level is written whole as it
// is made, and zeroing it first cost as much as a tenth of a load (and pages never written are
// never taken from the system, which matters for the copies a song does not play).
std::unique_ptr<float[]> LevelStorage(std::size_t stride, int channels, std::ptrdiff_t pad) {
  auto data = std::unique_ptr<float[]>(new float[stride * static_cast<std::size_t>(channels)]);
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
  std::array<float, kChunk + kRun> even, odd;
  for (std::size_t done = 0; done < count; done += kChunk) {
    const std::size_t n = std::min(kChunk, count - done);
    const std::int64_t from = first + static_cast<std::int64_t>(done) - kHalfReach;
    for (std::size_t i = 0; i < n + static_cast<std::size_t>(kRun); ++i) {
      const std::int64_t at = 2 * (from + static_cast<std::int64_t>(i));
      even[i] = x(at);
      odd[i] = x(at + 1);
    }
    Correlate(even.data(), filter.decimateEven.data(), Filter::kRunLength, out + done, n);
    CorrelateAdd(odd.data(), filter.decimateOdd.data(), Filter::kRunLength, out + done, n);
  }
}

// Outputs 2 first .. 2 (first + count) - 1 of the rate doubled: output 2m is centred on x[m],
// 2m + 1 halfway between x[m] and x[m + 1].
template <class Source>
void InterpolateRange(const Source& x, std::int64_t first, std::size_t count, float* out) {
  const Filter& filter = Filter::Get();
  std::array<float, kChunk + kRun + 1> window;
  std::array<float, kChunk> even, odd;
  for (std::size_t done = 0; done < count; done += kChunk) {
    const std::size_t n = std::min(kChunk, count - done);
    const std::int64_t from = first + static_cast<std::int64_t>(done) - kHalfReach;
    for (std::size_t i = 0; i < n + static_cast<std::size_t>(kRun) + 1; ++i)
      window[i] = x(from + static_cast<std::int64_t>(i));
    Correlate(window.data(), filter.interpolateEven.data(), Filter::kRunLength, even.data(), n);
    Correlate(window.data() + 1, filter.interpolateOdd.data(), Filter::kRunLength, odd.data(), n);
    float* o = out + 2 * done;
    for (std::size_t m = 0; m < n; ++m) {
      o[2 * m] = even[m];
      o[2 * m + 1] = odd[m];
    }
  }
}

}  // namespace

VoiceLevels::VoiceLevels(std::span<const std::uint8_t> bytes, SampleFormat format, double maxRatio)
    : m_format(format) {
  m_source.assign(bytes.begin(), bytes.end());
  const int bits = format.bits;
  const std::size_t block = format.BytesPerFrame();
  const std::uint64_t n = bytes.size() / block;
  for (double ratio = maxRatio;
       ratio > 2.0 && m_possibleLevels < kMaxLevels &&
       (n + (std::uint64_t{1} << (m_possibleLevels - 1)) - 1) >> (m_possibleLevels - 1) > 1;
       ratio /= 2.0) {
    ++m_possibleLevels;
  }

  // Room for every copy now, while the voice loads: making one later allocates nothing.
  const auto allocate = [&](Level& l, std::uint64_t frames, std::size_t edge) {
    l.frames = frames;
    l.stride = static_cast<std::size_t>(frames) + 2 * kPad;
    l.data = LevelStorage(l.stride, Channels(), kPad);
    l.edge = edge;
    l.loopEdges.assign(static_cast<std::size_t>(Channels()) * 2 * (edge + kLoopReach), 0.0f);
  };
  allocate(m_levels[0], n, 0);
  // A filtered level near its ends depends on what lies beyond them: output 2m of the doubled
  // rate reads x[m - kHalfReach .. m + kHalfReach + 1], so only outputs within 2 kHalfReach + 4
  // of an end differ; output m of a decimated level reads the level above from 2m - kReach to
  // 2m + kReach, and that level differs near its ends by its own edge.
  allocate(m_upsampled, 2 * n,
           std::min<std::size_t>(static_cast<std::size_t>(2 * kHalfReach + 4),
                                 static_cast<std::size_t>(2 * n)));
  m_upsampledStepCount = static_cast<std::size_t>((n + kChunk - 1) / kChunk);
  m_upsampledSteps = std::make_unique<bool[]>(m_upsampledStepCount);  // all false
  for (int level = 1; level < m_possibleLevels; ++level) {
    const Level& above = m_levels[static_cast<std::size_t>(level - 1)];
    const std::uint64_t frames = (above.frames + 1) / 2;
    allocate(m_levels[static_cast<std::size_t>(level)], frames,
             std::min<std::size_t>((above.edge + static_cast<std::size_t>(Filter::kReach)) / 2 + 2,
                                   static_cast<std::size_t>(frames)));
    if (WholeLoop(level)) continue;
    const std::uint64_t step = std::uint64_t{1} << level;
    const std::uint64_t passes = step / std::gcd(n, step);
    // The reader's position runs over the passes in 32.32 fixed point.
    if (n * passes >= (std::uint64_t{1} << 31)) continue;
    // Made from the loop throughout: only what lies past its ends is to be added.
    allocate(m_tiled[static_cast<std::size_t>(level)], n * passes / step, 0);
  }

  // Level 0 is the samples themselves. Channel by channel, with the sample size fixed per loop:
  // simple enough to vectorise.
  Level& base = m_levels[0];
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
  MakeLoopEdges(0);
  m_madeLevels.store(1, std::memory_order_release);
}

void VoiceLevels::Prepare(std::uint32_t frequency, std::uint32_t outputRate, bool asRead) {
  if (frequency <= outputRate) {
    // At the output rate on a whole frame a voice is copied, but a fraction of a frame reads the
    // upsampled copy.
    if (HasWholeUpsampled() || (asRead && HasUpsampled())) return;
    std::lock_guard guard(m_making);
    if (HasWholeUpsampled() || (asRead && HasUpsampled())) return;
    if (asRead) {
      MakeLoopEdges(kUpsampled);
      m_upsampledBegun.store(true, std::memory_order_release);
      return;
    }
    MakeUpsampled();
    m_upsampledMade.store(true, std::memory_order_release);
    return;
  }
  const std::uint64_t fastRate = 2 * std::uint64_t{outputRate};
  int level = 0;
  while ((fastRate << level) < frequency) ++level;
  level = std::min(level, m_possibleLevels - 1);
  if (LevelCount() > level) return;
  std::lock_guard guard(m_making);
  while (LevelCount() <= level) {
    MakeDecimatedLevel(LevelCount());
    m_madeLevels.store(LevelCount() + 1, std::memory_order_release);
  }
}

bool VoiceLevels::Holds(std::span<const std::uint8_t> bytes, SampleFormat format) const {
  return format == m_format &&
         std::equal(bytes.begin(), bytes.end(), m_source.begin(), m_source.end());
}

bool VoiceLevels::WholeLoop(int level) const {
  return level == 0 || Frames(0) % (std::uint64_t{1} << level) == 0;
}

bool VoiceLevels::HasTiled(int level) const {
  return m_tiled[static_cast<std::size_t>(level)].frames != 0;
}

int VoiceLevels::LoopPasses(int level) const {
  if (!HasTiled(level)) return 1;
  const std::uint64_t step = std::uint64_t{1} << level;
  return static_cast<int>(m_tiled[static_cast<std::size_t>(level)].frames * step / Frames(0));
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
      std::array<float, 2 * (2 * kHalfReach + 4 + kLoopReach + 4)> doubled;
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

void VoiceLevels::MakeUpsampledStep(std::size_t part) {
  if (m_upsampledSteps[part]) return;
  const Level& src = m_levels[0];
  Level& dst = m_upsampled;
  const auto n = static_cast<std::int64_t>(src.frames);
  // InterpolateRange works kChunk inputs at a time from its first one: a step of its own is
  // what the whole copy's pass does there.
  const auto first = static_cast<std::int64_t>(part * kChunk);
  const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, n - first));
  for (int c = 0; c < Channels(); ++c) {
    const float* in = Samples(0, c);
    const auto plain = [&](std::int64_t i) { return i >= 0 && i < n ? in[i] : 0.0f; };
    InterpolateRange(plain, first, count,
                     dst.data.get() + static_cast<std::size_t>(c) * dst.stride + kPad + 2 * first);
  }
  m_upsampledSteps[part] = true;
  ++m_upsampledStepsMade;
}

void VoiceLevels::MakeUpsampled() {
  for (std::size_t part = 0; part < m_upsampledStepCount; ++part) MakeUpsampledStep(part);
  if (!m_upsampledBegun.load(std::memory_order_relaxed)) MakeLoopEdges(kUpsampled);
}

void VoiceLevels::MakeUpsampledPart(std::int64_t first, std::int64_t last) {
  if (HasWholeUpsampled()) return;
  const auto frames = static_cast<std::int64_t>(m_upsampled.frames);
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, frames);
  if (first >= last) return;
  std::lock_guard guard(m_making);
  const auto from = static_cast<std::size_t>(first / 2) / kChunk;
  const auto to = static_cast<std::size_t>((last - 1) / 2) / kChunk;
  for (std::size_t part = from; part <= to; ++part) MakeUpsampledStep(part);
  // Once every step is made the copy is whole, and a reader asks no more.
  if (m_upsampledStepsMade == m_upsampledStepCount)
    m_upsampledMade.store(true, std::memory_order_release);
}

void VoiceLevels::MakeTiled(int level) {
  Level& dst = m_tiled[static_cast<std::size_t>(level)];
  const int above = HasTiled(level - 1) ? kTiled + level - 1 : level - 1;
  for (int c = 0; c < Channels(); ++c) {
    const auto looped = [&](std::int64_t i) { return WholeLoopAt(above, c, i); };
    DecimateRange(looped, 0, static_cast<std::size_t>(dst.frames),
                  dst.data.get() + static_cast<std::size_t>(c) * dst.stride + kPad);
  }
  MakeLoopEdges(kTiled + level);
}

void VoiceLevels::MakeDecimatedLevel(int level) {
  const int above = level - 1;
  const Level& src = m_levels[static_cast<std::size_t>(above)];
  Level& dst = m_levels[static_cast<std::size_t>(level)];
  const auto srcFrames = static_cast<std::int64_t>(src.frames);
  for (int c = 0; c < Channels(); ++c) {
    const float* in = Samples(above, c);
    const auto plain = [&](std::int64_t i) { return i >= 0 && i < srcFrames ? in[i] : 0.0f; };
    DecimateRange(plain, 0, static_cast<std::size_t>(dst.frames),
                  dst.data.get() + static_cast<std::size_t>(c) * dst.stride + kPad);
  }
  if (HasTiled(level)) MakeTiled(level);
  MakeLoopEdges(level);
}
