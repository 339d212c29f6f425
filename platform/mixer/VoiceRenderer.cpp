#include "platform/mixer/VoiceRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/mixer/CpuFeatures.h"
#include "platform/mixer/Float8.h"
#include "platform/mixer/SincKernel.h"

namespace {

using Int8 = int __attribute__((vector_size(32)));

// Lanes picked from two vectors (0-7 from the first, 8-15 from the second): GCC's builtin takes
// the indices as a vector, clang's as constants.
#if defined(__clang__)
#define SHUFFLE8(p, q, ...) __builtin_shufflevector(p, q, __VA_ARGS__)
#else
#define SHUFFLE8(p, q, ...) __builtin_shuffle(p, q, Int8{__VA_ARGS__})
#endif

// Sum of x[j] * (c[j] + t * d[j]) over the taps, as eight partial sums (two chains, so each
// waits on half as many steps).
template <int Taps>
[[gnu::always_inline]] inline Float8 Convolve(const float* x, const float* row, const Float8& t) {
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
  return SHUFFLE8(p, q, 0, 8, 2, 10, 4, 12, 6, 14) +
         SHUFFLE8(p, q, 1, 9, 3, 11, 5, 13, 7, 15);
}

// The same one level up: [p0+p1, p2+p3, q0+q1, q2+q3, p4+p5, p6+p7, q4+q5, q6+q7].
[[gnu::always_inline]] inline Float8 SumQuads(const Float8& p, const Float8& q) {
  return SHUFFLE8(p, q, 0, 1, 8, 9, 4, 5, 12, 13) +
         SHUFFLE8(p, q, 2, 3, 10, 11, 6, 7, 14, 15);
}

// Lane k of the result is the sum of the lanes of a[k]: eight horizontal sums for the price of
// a few shuffles, instead of one reduction per frame.
[[gnu::always_inline]] inline Float8 SumEach(const Float8 (&a)[8]) {
  const Float8 low = SumQuads(SumPairs(a[0], a[1]), SumPairs(a[2], a[3]));
  const Float8 high = SumQuads(SumPairs(a[4], a[5]), SumPairs(a[6], a[7]));
  return SHUFFLE8(low, high, 0, 1, 2, 3, 8, 9, 10, 11) +
         SHUFFLE8(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
}

// The taps of a looping voice whose window reaches either end of the level: wrapped around,
// with the level's ends as a looping voice hears them.
[[gnu::always_inline]] inline void GatherWrapped(const float* samples, const float* head, const float* tail,
                                                 std::int64_t edge, std::int64_t frames, std::int64_t start, int taps,
                                                 float* window) {
  for (int j = 0; j < taps; ++j) {
    std::int64_t i = (start + j) % frames;
    if (i < 0) i += frames;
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
  int level;
  int kernel;
  int taps;
  // Frames of the voice per output frame, 32.32 fixed point.
  std::uint64_t step;
};

// One output frame of the voice at a position: eight partial sums per channel.
template <int Taps, int Channels, bool Looping>
[[gnu::always_inline]] inline void ConvolveAt(const BlockSetup& b, const SincKernels& kernels, std::uint64_t position,
                                              float* window, Float8 (&partial)[2]) {
  const std::uint64_t atLevel = position >> b.level;
  const auto phase = static_cast<std::uint32_t>(atLevel);
  const auto row = static_cast<int>(phase >> 24);
  const float t = static_cast<float>(static_cast<std::int32_t>(phase & 0xFFFFFFu)) * (1.0f / 16777216.0f);
  const float* coefficients = kernels.Row(b.kernel, row);
  const std::int64_t start = static_cast<std::int64_t>(atLevel >> 32) - Taps / 2 + 1;
  // A plain voice reads its zero padding past the ends; a looping one wraps instead.
  bool wraps = false;
  if constexpr (Looping) wraps = start < b.loopEdge || start + Taps > b.levelFrames - b.loopEdge;
  for (int c = 0; c < Channels; ++c) {
    const float* x = b.samples[c] + start;
    if (wraps) {
      GatherWrapped(b.samples[c], b.loopHead[c], b.loopTail[c], b.loopEdge, b.levelFrames, start, Taps, window);
      x = window;
    }
    partial[c] = Convolve<Taps>(x, coefficients, Splat8(t));
  }
}

// Within a block the position runs in 32.32 fixed point (in frames of the voice), which makes
// the phase and the level's index a shift and a mask; the exact position is carried from block
// to block by the caller, so the rounding of the step never accumulates. Frames go eight at a
// time while the voice cannot end among them, then one at a time.
template <int Taps, int Channels, bool Looping>
[[gnu::always_inline]] inline bool RenderBlock(const BlockSetup& b, std::uint64_t frames0, std::uint64_t position,
                                               StereoGain gain, std::span<float> mix) {
  const SincKernels& kernels = SincKernels::Get();
  std::array<float, SincKernels::kMaxTaps> window{};
  const std::uint64_t end = frames0 << 32;
  const std::size_t outFrames = mix.size() / 2;
  float* out = mix.data();
  const Float8 gains = {gain.left, gain.right, gain.left, gain.right, gain.left, gain.right, gain.left, gain.right};

  std::size_t n = 0;
  for (; n + 8 <= outFrames; n += 8) {
    if constexpr (!Looping) {
      if (position + 7 * b.step >= end) break;
    }
    Float8 partial[2][8];
    for (int k = 0; k < 8; ++k) {
      if constexpr (Looping) {
        if (position >= end) position %= end;
      }
      Float8 frame[2];
      ConvolveAt<Taps, Channels, Looping>(b, kernels, position, window.data(), frame);
      partial[0][k] = frame[0];
      if constexpr (Channels == 2) partial[1][k] = frame[1];
      position += b.step;
    }
    const Float8 left = SumEach(partial[0]);
    const Float8 right = Channels == 2 ? SumEach(partial[1]) : left;
    // Interleaved left/right, scaled by the gains and added to the mix.
    float* o = out + 2 * n;
    Store8(o, Load8(o) + gains * SHUFFLE8(left, right, 0, 8, 1, 9, 2, 10, 3, 11));
    Store8(o + 8, Load8(o + 8) + gains * SHUFFLE8(left, right, 4, 12, 5, 13, 6, 14, 7, 15));
  }

  for (; n < outFrames; ++n) {
    if (position >= end) {
      if constexpr (!Looping) return false;
      position %= end;
    }
    Float8 frame[2];
    ConvolveAt<Taps, Channels, Looping>(b, kernels, position, window.data(), frame);
    const float left = SumPairwise(frame[0]);
    const float right = Channels == 2 ? SumPairwise(frame[1]) : left;
    out[2 * n] += left * gain.left;
    out[2 * n + 1] += right * gain.right;
    position += b.step;
  }
  return true;
}

using RenderBlockFunction = bool (*)(const BlockSetup&, std::uint64_t, std::uint64_t, StereoGain, std::span<float>);

template <int Taps, int Channels, bool Looping>
bool RenderBlockPlain(const BlockSetup& b, std::uint64_t frames0, std::uint64_t position, StereoGain gain,
                      std::span<float> mix) {
  return RenderBlock<Taps, Channels, Looping>(b, frames0, position, gain, mix);
}

#if defined(__x86_64__)
// The same loop compiled for processors with AVX2 and FMA, picked at run time.
template <int Taps, int Channels, bool Looping>
[[gnu::target("arch=x86-64-v3")]] bool RenderBlockAvx(const BlockSetup& b, std::uint64_t frames0,
                                                      std::uint64_t position, StereoGain gain, std::span<float> mix) {
  return RenderBlock<Taps, Channels, Looping>(b, frames0, position, gain, mix);
}
#endif

template <int Taps>
RenderBlockFunction RenderBlockForTaps(bool stereo, bool looping) {
#if defined(__x86_64__)
  if (UseAvx2Fma()) {
    if (stereo) return looping ? &RenderBlockAvx<Taps, 2, true> : &RenderBlockAvx<Taps, 2, false>;
    return looping ? &RenderBlockAvx<Taps, 1, true> : &RenderBlockAvx<Taps, 1, false>;
  }
#endif
  if (stereo) return looping ? &RenderBlockPlain<Taps, 2, true> : &RenderBlockPlain<Taps, 2, false>;
  return looping ? &RenderBlockPlain<Taps, 1, true> : &RenderBlockPlain<Taps, 1, false>;
}

// The kernels' widths, each with its loop unrolled to that many taps.
constexpr bool KernelWidthsAreUnrolled() {
  for (int i = 0; i < SincKernels::kScaleCount; ++i) {
    const int taps = SincKernels::TapsOf(i);
    if (taps != 24 && taps != 32 && taps != 40 && taps != 48) return false;
  }
  return true;
}
static_assert(KernelWidthsAreUnrolled());

RenderBlockFunction RenderBlockFor(int taps, bool stereo, bool looping) {
  switch (taps) {
    case 24: return RenderBlockForTaps<24>(stereo, looping);
    case 32: return RenderBlockForTaps<32>(stereo, looping);
    case 40: return RenderBlockForTaps<40>(stereo, looping);
    default: return RenderBlockForTaps<48>(stereo, looping);
  }
}

}  // namespace

bool RenderVoice(const VoiceLevels& voice, PlayCursor& cursor, const VoiceParameters& params, std::span<float> mix) {
  const SincKernels& kernels = SincKernels::Get();
  const std::uint32_t outRate = params.outputRate;

  // The level that brings the voice within twice the output rate, then the kernel for the rest.
  const double ratio = static_cast<double>(params.frequency) / outRate;
  BlockSetup b{};
  while (b.level + 1 < voice.LevelCount() && ratio / static_cast<double>(1u << b.level) > 2.0) ++b.level;
  b.kernel = SincKernels::IndexForRatio(ratio / static_cast<double>(1u << b.level));
  b.taps = kernels.Taps(b.kernel);
  b.levelFrames = static_cast<std::int64_t>(voice.Frames(b.level));
  b.step = (std::uint64_t{params.frequency} << 32) / outRate;
  for (int c = 0; c < 2; ++c) {
    const int channel = std::min(c, voice.Channels() - 1);
    b.samples[c] = voice.Samples(b.level, channel);
    b.loopHead[c] = voice.LoopHead(b.level, channel);
    b.loopTail[c] = voice.LoopTail(b.level, channel);
  }
  b.loopEdge = static_cast<std::int64_t>(voice.LoopEdge(b.level));

  const std::uint64_t frames0 = voice.Frames();
  const std::uint64_t position = (cursor.frame << 32) + (std::uint64_t{cursor.fraction} << 32) / outRate;
  const bool playing =
      RenderBlockFor(b.taps, voice.Channels() == 2, params.looping)(b, frames0, position, params.gain, mix);
  if (!playing) return false;
  return AdvanceSilently(cursor, frames0, params, mix.size() / 2);
}

bool AdvanceEnd(PlayCursor& cursor, std::uint64_t frames, bool looping) {
  if (cursor.frame < frames) return true;
  if (!looping) return false;
  cursor.frame %= frames;
  return true;
}

bool AdvanceSilently(PlayCursor& cursor, std::uint64_t frames, const VoiceParameters& params, std::size_t outFrames) {
  const std::uint64_t total =
      static_cast<std::uint64_t>(cursor.fraction) + static_cast<std::uint64_t>(params.frequency) * outFrames;
  cursor.frame += total / params.outputRate;
  cursor.fraction = static_cast<std::uint32_t>(total % params.outputRate);
  return AdvanceEnd(cursor, frames, params.looping);
}
