#include "platform/mixer/VoiceRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/mixer/CpuFeatures.h"
#include "platform/mixer/Float8.h"
#include "platform/mixer/SincKernel.h"

namespace {

// A window around any position of a loop lies within the levels' loop edges.
static_assert(SincKernels::kMaxTaps / 2 <= VoiceLevels::kLoopReach);

// Sum of x[j] * (c[j] + t * d[j]) over the taps, as eight partial sums (two chains, so each
// waits on half as many steps). t stays a scalar: the compiler broadcasts it in one step, where
// a vector built of it lane by lane took seven.
template <int Taps>
[[gnu::always_inline]] inline Float8 Convolve(const float* x, const float* row, float t) {
  static_assert(Taps % 8 == 0);
  const float* c = row;
  const float* d = row + Taps;
  Float8 acc0 = Load8(x) * (Load8(c) + t * Load8(d));
  Float8 acc1 = Splat8(0.0f);
  for (int j = 8; j < Taps; j += 16) {
    acc1 += Load8(x + j) * (Load8(c + j) + t * Load8(d + j));
    if (j + 8 < Taps) acc0 += Load8(x + j + 8) * (Load8(c + j + 8) + t * Load8(d + j + 8));
  }
  return acc0 + acc1;
}

// The lanes of one vector summed pairwise: ((0+1)+(2+3))+((4+5)+(6+7)), the same order as
// SumEach below, so a frame comes out the same whichever of the two paths made it.
[[gnu::always_inline]] inline float SumPairwise(const Float8& v) {
  return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}

// Lanes 2i and 2i + 1 of p, then of q, summed: [p0+p1, q0+q1, p2+p3, q2+q3, ...]. (Always
// inlined, as every function here that takes or returns a vector: a call between the AVX2 copy
// and the portable code would disagree on how the vector is passed.)
[[gnu::always_inline]] inline Float8 SumPairs(const Float8& p, const Float8& q) {
  return Shuffle8<0, 8, 2, 10, 4, 12, 6, 14>(p, q) + Shuffle8<1, 9, 3, 11, 5, 13, 7, 15>(p, q);
}

// The same one level up: [p0+p1, p2+p3, q0+q1, q2+q3, p4+p5, p6+p7, q4+q5, q6+q7].
[[gnu::always_inline]] inline Float8 SumQuads(const Float8& p, const Float8& q) {
  return Shuffle8<0, 1, 8, 9, 4, 5, 12, 13>(p, q) + Shuffle8<2, 3, 10, 11, 6, 7, 14, 15>(p, q);
}

// Lane k of the result is the sum of the lanes of a[k]: eight horizontal sums for the price of
// a few shuffles, instead of one reduction per frame.
[[gnu::always_inline]] inline Float8 SumEach(const Float8 (&a)[8]) {
  const Float8 low = SumQuads(SumPairs(a[0], a[1]), SumPairs(a[2], a[3]));
  const Float8 high = SumQuads(SumPairs(a[4], a[5]), SumPairs(a[6], a[7]));
  return Shuffle8<0, 1, 2, 3, 8, 9, 10, 11>(low, high) +
         Shuffle8<4, 5, 6, 7, 12, 13, 14, 15>(low, high);
}

// The taps of a looping voice whose window reaches either end of the level, from the level's
// loop edges, which hold what the loop has around its seam on either side of it.
[[gnu::always_inline]] inline void GatherWrapped(const float* samples, const float* head,
                                                 const float* tail, std::int64_t edge,
                                                 std::int64_t frames, std::int64_t start, int taps,
                                                 float* window) {
  for (int j = 0; j < taps; ++j) {
    const std::int64_t i = start + j;
    window[j] = i < edge ? head[i] : i >= frames - edge ? tail[i - (frames - edge)] : samples[i];
  }
}

// What stays fixed while one block of one voice is rendered.
struct BlockSetup {
  const float* samples[2];
  const float* loopHead[2];
  const float* loopTail[2];
  std::int64_t loopEdge;
  std::int64_t levelFrames;
  // The level's frame for a position in frames of the voice: the position shifted right by
  // this much, or left by one for the upsampled copy (-1).
  int shift;
  int kernel;
  // Frames of the voice per sample of the bus, 32.32 fixed point.
  std::uint64_t step;
};

// One sample of the voice at a position: eight partial sums per channel.
template <int Taps, int Channels, bool Looping>
[[gnu::always_inline]] inline void ConvolveAt(const BlockSetup& b, const SincKernels& kernels,
                                              std::uint64_t position, float* window,
                                              Float8 (&partial)[2]) {
  const std::uint64_t atLevel = b.shift >= 0 ? position >> b.shift : position << 1;
  const auto phase = static_cast<std::uint32_t>(atLevel);
  const auto row = static_cast<int>(phase >> 24);
  const float t =
      static_cast<float>(static_cast<std::int32_t>(phase & 0xFFFFFFu)) * (1.0f / 16777216.0f);
  const float* coefficients = kernels.Row(b.kernel, row);
  const std::int64_t start = static_cast<std::int64_t>(atLevel >> 32) - Taps / 2 + 1;
  // A plain voice reads its zero padding past the ends; a looping one wraps instead.
  bool wraps = false;
  if constexpr (Looping) wraps = start < b.loopEdge || start + Taps > b.levelFrames - b.loopEdge;
  for (int c = 0; c < Channels; ++c) {
    const float* x = b.samples[c] + start;
    if (wraps) {
      GatherWrapped(b.samples[c], b.loopHead[c], b.loopTail[c], b.loopEdge, b.levelFrames, start,
                    Taps, window);
      x = window;
    }
    partial[c] = Convolve<Taps>(x, coefficients, t);
  }
}

// Within a block the position runs in 32.32 fixed point (in frames of the voice), which makes
// the phase and the level's index a shift and a mask; the exact position is carried from block
// to block by the caller, so the rounding of the step never accumulates. Samples go eight at a
// time while the voice cannot end among them, then one at a time. A mono voice feeds both sides.
template <int Taps, int Channels, bool Looping>
[[gnu::always_inline]] inline bool RenderBlock(const BlockSetup& b, std::uint64_t frames0,
                                               std::uint64_t position, StereoGain gain, float* left,
                                               float* right, std::size_t count) {
  const SincKernels& kernels = SincKernels::Get();
  std::array<float, SincKernels::kMaxTaps> window{};
  const std::uint64_t end = frames0 << 32;

  std::size_t n = 0;
  for (; n + 8 <= count; n += 8) {
    if constexpr (!Looping) {
      if (position + 7 * b.step >= end) break;
    }
    Float8 partial[2][8];
    // Unrolled, so that the eight partial sums stay in registers rather than on the stack.
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      if constexpr (Looping) {
        if (position >= end) position %= end;
      }
      Float8 sample[2];
      ConvolveAt<Taps, Channels, Looping>(b, kernels, position, window.data(), sample);
      partial[0][k] = sample[0];
      if constexpr (Channels == 2) partial[1][k] = sample[1];
      position += b.step;
    }
    const Float8 l = SumEach(partial[0]);
    const Float8 r = Channels == 2 ? SumEach(partial[1]) : l;
    Store8(left + n, Load8(left + n) + gain.left * l);
    Store8(right + n, Load8(right + n) + gain.right * r);
  }

  for (; n < count; ++n) {
    if (position >= end) {
      if constexpr (!Looping) return false;
      position %= end;
    }
    Float8 sample[2];
    ConvolveAt<Taps, Channels, Looping>(b, kernels, position, window.data(), sample);
    const float l = SumPairwise(sample[0]);
    const float r = Channels == 2 ? SumPairwise(sample[1]) : l;
    left[n] += l * gain.left;
    right[n] += r * gain.right;
    position += b.step;
  }
  return true;
}

using RenderBlockFunction = bool (*)(const BlockSetup&, std::uint64_t, std::uint64_t, StereoGain,
                                     float*, float*, std::size_t);

template <int Taps, int Channels, bool Looping>
bool RenderBlockPlain(const BlockSetup& b, std::uint64_t frames0, std::uint64_t position,
                      StereoGain gain, float* left, float* right, std::size_t count) {
  return RenderBlock<Taps, Channels, Looping>(b, frames0, position, gain, left, right, count);
}

#if defined(__x86_64__)
// The same loop compiled for processors with AVX2 and FMA, picked at run time.
template <int Taps, int Channels, bool Looping>
[[gnu::target("arch=x86-64-v3")]] bool RenderBlockAvx(const BlockSetup& b, std::uint64_t frames0,
                                                      std::uint64_t position, StereoGain gain,
                                                      float* left, float* right,
                                                      std::size_t count) {
  return RenderBlock<Taps, Channels, Looping>(b, frames0, position, gain, left, right, count);
}
#endif

RenderBlockFunction RenderBlockFor(bool stereo, bool looping) {
  constexpr int kTaps = SincKernels::kTaps;
#if defined(__x86_64__)
  if (UseAvx2Fma()) {
    if (stereo) return looping ? &RenderBlockAvx<kTaps, 2, true> : &RenderBlockAvx<kTaps, 2, false>;
    return looping ? &RenderBlockAvx<kTaps, 1, true> : &RenderBlockAvx<kTaps, 1, false>;
  }
#endif
  if (stereo)
    return looping ? &RenderBlockPlain<kTaps, 2, true> : &RenderBlockPlain<kTaps, 2, false>;
  return looping ? &RenderBlockPlain<kTaps, 1, true> : &RenderBlockPlain<kTaps, 1, false>;
}

// A voice at the output rate on a whole frame: its samples as they are, with the gains.
bool CopyBlock(const VoiceLevels& voice, std::uint64_t frame, bool looping, StereoGain gain,
               float* left, float* right, std::size_t count) {
  const std::uint64_t frames = voice.Frames();
  const float* l = voice.Samples(0, 0);
  const float* r = voice.Samples(0, voice.Channels() - 1);
  for (std::size_t n = 0; n < count; ++n, ++frame) {
    if (frame >= frames) {
      if (!looping) return false;
      frame %= frames;
    }
    left[n] += l[frame] * gain.left;
    right[n] += r[frame] * gain.right;
  }
  return true;
}

// The stretch of a copy that meets neither the level's end nor its loop edges: a plain loop.
void CopyFastRun(const float* __restrict left, const float* __restrict right, StereoGain gain,
                 float* __restrict evenLeft, float* __restrict oddLeft, float* __restrict evenRight,
                 float* __restrict oddRight, std::size_t count) {
  for (std::size_t n = 0; n < count; ++n) {
    evenLeft[n] += left[2 * n] * gain.left;
    oddLeft[n] += left[2 * n + 1] * gain.left;
    evenRight[n] += right[2 * n] * gain.right;
    oddRight[n] += right[2 * n + 1] * gain.right;
  }
}

// A voice at exactly 2^level times the fast bus's rate, on a whole frame of the level: each
// sample of the bus is a sample of the level (even ones at even indices, odd ones between), so
// no kernel is needed. The fast bus's filter, not a kernel, is what band-limits it.
bool CopyFastBlock(const BlockSetup& b, std::uint64_t frames0, std::uint64_t position, int level,
                   bool looping, StereoGain gain, MixBuses& buses) {
  const std::int64_t levelFrames = b.levelFrames;
  auto at = static_cast<std::int64_t>((position >> 32) >> level);
  // A voice played once ends where its own frames do: the level's frame i covers voice frames
  // from i 2^level.
  const auto end = static_cast<std::int64_t>((frames0 + (std::uint64_t{1} << level) - 1) >> level);
  const std::int64_t last = looping ? levelFrames : end;
  // Where the level's own samples serve: a looping voice near the seam reads the level as the
  // loop has it there instead.
  const std::int64_t low = looping ? b.loopEdge : 0;
  const std::int64_t high = looping ? levelFrames - b.loopEdge : end;
  float* outs[2][2] = {{buses.fastEvenLeft, buses.fastEvenRight},
                       {buses.fastOddLeft, buses.fastOddRight}};
  const float gains[2] = {gain.left, gain.right};
  for (std::size_t n = 0; n < buses.frames;) {
    if (at >= low && at + 1 < high) {
      const auto run = std::min(buses.frames - n, static_cast<std::size_t>((high - at) / 2));
      CopyFastRun(b.samples[0] + at, b.samples[1] + at, gain, outs[0][0] + n, outs[1][0] + n,
                  outs[0][1] + n, outs[1][1] + n, run);
      n += run;
      at += 2 * static_cast<std::int64_t>(run);
      continue;
    }
    for (int half = 0; half < 2; ++half, ++at) {
      if (at >= last) {
        if (!looping) return false;
        at %= levelFrames;
      }
      for (int side = 0; side < 2; ++side) {
        const float x = at >= low && at < high ? b.samples[side][at]
                        : at < low             ? b.loopHead[side][at]
                                               : b.loopTail[side][at - high];
        outs[half][side][n] += x * gains[side];
      }
    }
    ++n;
  }
  return true;
}

void SetUpLevel(BlockSetup& b, const VoiceLevels& voice, int level) {
  b.levelFrames = static_cast<std::int64_t>(voice.Frames(level));
  for (int c = 0; c < 2; ++c) {
    const int channel = std::min(c, voice.Channels() - 1);
    b.samples[c] = voice.Samples(level, channel);
    b.loopHead[c] = voice.LoopHead(level, channel);
    b.loopTail[c] = voice.LoopTail(level, channel);
  }
  b.loopEdge = static_cast<std::int64_t>(voice.LoopEdge(level));
}

}  // namespace

bool RenderVoice(const VoiceLevels& voice, PlayCursor& cursor, const VoiceParameters& params,
                 MixBuses& buses) {
  const std::uint32_t outRate = params.outputRate;
  const std::uint64_t frames0 = voice.Frames();
  const std::size_t count = buses.frames;
  bool playing = true;
  if (params.frequency == outRate && cursor.fraction == 0) {
    playing =
        CopyBlock(voice, cursor.frame, params.looping, params.gain, buses.left, buses.right, count);
  } else {
    const std::uint64_t position =
        (cursor.frame << 32) + (std::uint64_t{cursor.fraction} << 32) / outRate;
    BlockSetup b{};
    b.step = (std::uint64_t{params.frequency} << 32) / outRate;
    const RenderBlockFunction render = RenderBlockFor(voice.Channels() == 2, params.looping);
    if (params.frequency <= outRate) {
      // Not made yet only for a frequency set without the voice's control call: silence.
      if (!voice.HasUpsampled()) return AdvanceSilently(cursor, frames0, params, count);
      SetUpLevel(b, voice, VoiceLevels::kUpsampled);
      b.shift = -1;
      b.kernel = 0;
      playing = render(b, frames0, position, params.gain, buses.left, buses.right, count);
    } else {
      // The level that brings the voice within the fast bus's rate, twice the output rate.
      const std::uint64_t fastRate = 2 * std::uint64_t{outRate};
      int level = 0;
      while ((fastRate << level) < params.frequency) ++level;
      // Beyond the levels made (past the mixer's highest frequency, or a frequency set without
      // the voice's control call) it stays silent.
      if (level < voice.LevelCount()) {
        // A looping voice reads a level that holds no whole number of frames per loop from its
        // copy over several passes, as if the voice were that many passes long.
        const int passes = params.looping ? voice.LoopPasses(level) : 1;
        std::uint64_t frames = frames0;
        std::uint64_t start = position;
        if (passes > 1) {
          SetUpLevel(b, voice, VoiceLevels::kTiled + level);
          frames = frames0 * static_cast<std::uint64_t>(passes);
          start += (static_cast<std::uint64_t>(cursor.pass % static_cast<std::uint32_t>(passes)) *
                    frames0)
                   << 32;
        } else {
          SetUpLevel(b, voice, level);
        }
        b.shift = level;
        b.kernel = SincKernels::IndexForRatio(static_cast<double>(params.frequency) /
                                              static_cast<double>(fastRate << level));
        const bool onLevelFrame =
            (start & 0xFFFFFFFFu) == 0 && (start >> 32) % (std::uint64_t{1} << level) == 0;
        if (params.frequency == (fastRate << level) && onLevelFrame) {
          playing = CopyFastBlock(b, frames, start, level, params.looping, params.gain, buses);
        } else {
          // The odd samples of the fast bus lie half an output frame after the even ones.
          const std::uint64_t halfFrame = (std::uint64_t{params.frequency} << 32) / fastRate;
          const bool even =
              render(b, frames, start, params.gain, buses.fastEvenLeft, buses.fastEvenRight, count);
          const bool odd = render(b, frames, start + halfFrame, params.gain, buses.fastOddLeft,
                                  buses.fastOddRight, count);
          playing = even && odd;
        }
        buses.fastUsed = true;
        if (voice.Channels() == 2 || params.gain.left != params.gain.right)
          buses.fastSidesDiffer = true;
        if (voice.Channels() == 2) {
          buses.fastGainsShared = false;
        } else if (!buses.fastGainsSeen) {
          buses.fastGains = params.gain;
          buses.fastGainsSeen = true;
        } else if (buses.fastGains.left != params.gain.left ||
                   buses.fastGains.right != params.gain.right) {
          buses.fastGainsShared = false;
        }
      }
    }
  }
  if (!playing) return false;
  return AdvanceSilently(cursor, frames0, params, count);
}

void MakeReads(VoiceLevels& voice, const PlayCursor& cursor, const VoiceParameters& params,
               std::size_t outFrames) {
  const std::uint32_t outRate = params.outputRate;
  if (params.frequency > outRate || (params.frequency == outRate && cursor.fraction == 0)) return;
  if (!voice.HasUpsampled() || voice.HasWholeUpsampled()) return;
  // The positions RenderVoice takes, doubled, and the kernel's reach either side of them.
  const std::uint64_t position =
      (cursor.frame << 32) + (std::uint64_t{cursor.fraction} << 32) / outRate;
  const std::uint64_t step = (std::uint64_t{params.frequency} << 32) / outRate;
  const std::uint64_t last = position + step * outFrames;
  constexpr std::int64_t kReach = SincKernels::kMaxTaps;
  const std::int64_t low = 2 * static_cast<std::int64_t>(position >> 32) - kReach;
  const std::int64_t high = 2 * static_cast<std::int64_t>(last >> 32) + 2 + kReach;
  const auto size = static_cast<std::int64_t>(2 * voice.Frames());
  if (!params.looping) {
    voice.MakeUpsampledPart(low, high);
  } else if (high - low >= size) {
    voice.MakeUpsampledPart(0, size);
  } else {
    // Around the loop: what lies past either end is read from the start or the end again.
    voice.MakeUpsampledPart(low, high);
    if (high > size) voice.MakeUpsampledPart(0, high - size);
    if (low < 0) voice.MakeUpsampledPart(size + low, size);
  }
}

bool AdvanceEnd(PlayCursor& cursor, std::uint64_t frames, bool looping) {
  if (cursor.frame < frames) return true;
  if (!looping) return false;
  cursor.pass += static_cast<std::uint32_t>(cursor.frame / frames);
  cursor.frame %= frames;
  return true;
}

bool AdvanceSilently(PlayCursor& cursor, std::uint64_t frames, const VoiceParameters& params,
                     std::size_t outFrames) {
  const std::uint64_t total = static_cast<std::uint64_t>(cursor.fraction) +
                              static_cast<std::uint64_t>(params.frequency) * outFrames;
  cursor.frame += total / params.outputRate;
  cursor.fraction = static_cast<std::uint32_t>(total % params.outputRate);
  return AdvanceEnd(cursor, frames, params.looping);
}
