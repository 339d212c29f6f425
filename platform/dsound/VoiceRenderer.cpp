#include "platform/dsound/VoiceRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dsound/SincKernel.h"

// The 32-byte vectors only live inside the render loops, which are inlined into each copy; no
// call passes one, so the ABI note GCC gives for them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Eight floats at a time: the GNU vector extension lowers this to SSE, or to AVX in the copy of
// the render loop made for processors that have it, without any intrinsics.
using Float8 = float __attribute__((vector_size(32)));
using Float4 = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float8 Load8(const float* p) {
  Float8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sum of x[j] * (c[j] + t * d[j]) over the taps (a multiple of 8).
[[gnu::always_inline]] inline float Convolve(const float* x, const float* row, int taps, float t) {
  const float* c = row;
  const float* d = row + taps;
  const Float8 tv = {t, t, t, t, t, t, t, t};
  Float8 acc = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int j = 0; j < taps; j += 8) acc += Load8(x + j) * (Load8(c + j) + tv * Load8(d + j));
  Float4 low, high;
  std::memcpy(&low, &acc, sizeof low);
  std::memcpy(&high, reinterpret_cast<const char*>(&acc) + sizeof low, sizeof high);
  const Float4 pairs = low + high;
  return (pairs[0] + pairs[2]) + (pairs[1] + pairs[3]);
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
  // Frames of the buffer per output frame, 32.32 fixed point.
  std::uint64_t step;
};

// Within a block the position runs in 32.32 fixed point (in frames of the buffer), which makes
// the phase and the level's index a shift and a mask; the exact position is carried from block
// to block by the caller, so the rounding of the step never accumulates.
template <int Channels, bool Looping>
[[gnu::always_inline]] inline bool RenderBlock(const BlockSetup& b, std::uint64_t frames0, std::uint64_t position,
                                               StereoGain gain, std::span<float> mix) {
  const SincKernels& kernels = SincKernels::Get();
  std::array<float, SincKernels::kMaxTaps> window{};
  const int taps = b.taps;
  const std::uint64_t end = frames0 << 32;
  const std::size_t outFrames = mix.size() / 2;
  float* out = mix.data();
  for (std::size_t n = 0; n < outFrames; ++n) {
    if (position >= end) {
      if constexpr (!Looping) return false;
      position %= end;
    }
    const std::uint64_t atLevel = position >> b.level;
    const auto phase = static_cast<std::uint32_t>(atLevel);
    const auto row = static_cast<int>(phase >> 24);
    const float t = static_cast<float>(static_cast<std::int32_t>(phase & 0xFFFFFFu)) * (1.0f / 16777216.0f);
    const float* coefficients = kernels.Row(b.kernel, row);
    const std::int64_t start = static_cast<std::int64_t>(atLevel >> 32) - taps / 2 + 1;
    // A plain voice reads its zero padding past the ends; a looping one wraps instead.
    bool wraps = false;
    if constexpr (Looping) wraps = start < b.loopEdge || start + taps > b.levelFrames - b.loopEdge;

    float value[2];
    for (int c = 0; c < Channels; ++c) {
      const float* x = b.samples[c] + start;
      if (wraps) {
        GatherWrapped(b.samples[c], b.loopHead[c], b.loopTail[c], b.loopEdge, b.levelFrames, start, taps,
                      window.data());
        x = window.data();
      }
      value[c] = Convolve(x, coefficients, taps, t);
    }
    if constexpr (Channels == 1) value[1] = value[0];
    out[2 * n] += value[0] * gain.left;
    out[2 * n + 1] += value[1] * gain.right;
    position += b.step;
  }
  return true;
}

using RenderBlockFunction = bool (*)(const BlockSetup&, std::uint64_t, std::uint64_t, StereoGain, std::span<float>);

template <int Channels, bool Looping>
bool RenderBlockPlain(const BlockSetup& b, std::uint64_t frames0, std::uint64_t position, StereoGain gain,
                      std::span<float> mix) {
  return RenderBlock<Channels, Looping>(b, frames0, position, gain, mix);
}

#if defined(__x86_64__)
// The same loop compiled for processors with AVX2 and FMA, picked at run time. (Chosen by hand
// rather than through an ifunc, whose resolver would run before the sanitizers are ready.)
template <int Channels, bool Looping>
[[gnu::target("arch=x86-64-v3")]] bool RenderBlockAvx(const BlockSetup& b, std::uint64_t frames0,
                                                      std::uint64_t position, StereoGain gain, std::span<float> mix) {
  return RenderBlock<Channels, Looping>(b, frames0, position, gain, mix);
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
const bool kHasAvx2 = HasAvx2();
#endif

RenderBlockFunction RenderBlockFor(bool stereo, bool looping) {
#if defined(__x86_64__)
  if (kHasAvx2) {
    if (stereo) return looping ? &RenderBlockAvx<2, true> : &RenderBlockAvx<2, false>;
    return looping ? &RenderBlockAvx<1, true> : &RenderBlockAvx<1, false>;
  }
#endif
  if (stereo) return looping ? &RenderBlockPlain<2, true> : &RenderBlockPlain<2, false>;
  return looping ? &RenderBlockPlain<1, true> : &RenderBlockPlain<1, false>;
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
      RenderBlockFor(voice.Channels() == 2, params.looping)(b, frames0, position, params.gain, mix);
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
