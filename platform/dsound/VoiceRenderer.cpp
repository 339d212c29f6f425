#include "platform/dsound/VoiceRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dsound/SincKernel.h"

namespace {

// Four floats at a time: the GNU vector extension lowers to SSE without any intrinsics.
using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sum of x[j] * (c[j] + t * d[j]) over the taps (a multiple of 8).
float Convolve(const float* x, const float* row, int taps, float t) {
  const float* c = row;
  const float* d = row + taps;
  const Float4 tv = {t, t, t, t};
  Float4 acc0 = {0, 0, 0, 0};
  Float4 acc1 = {0, 0, 0, 0};
  for (int j = 0; j < taps; j += 8) {
    acc0 += Load4(x + j) * (Load4(c + j) + tv * Load4(d + j));
    acc1 += Load4(x + j + 4) * (Load4(c + j + 4) + tv * Load4(d + j + 4));
  }
  const Float4 sum = acc0 + acc1;
  float lanes[4];
  std::memcpy(lanes, &sum, sizeof lanes);
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The taps of a looping voice whose window crosses either end of the level, wrapped around.
void GatherWrapped(const float* samples, std::int64_t frames, std::int64_t start, int taps, float* window) {
  for (int j = 0; j < taps; ++j) {
    std::int64_t i = (start + j) % frames;
    if (i < 0) i += frames;
    window[j] = samples[i];
  }
}

}  // namespace

bool RenderVoice(const VoiceLevels& voice, PlayCursor& cursor, const VoiceParameters& params,
                 std::span<float> mix) {
  const SincKernels& kernels = SincKernels::Get();
  const std::uint64_t frames0 = voice.Frames();
  const std::uint32_t outRate = params.outputRate;

  // The level that brings the voice within twice the output rate, then the kernel for the rest.
  const double ratio = static_cast<double>(params.frequency) / outRate;
  int level = 0;
  while (level + 1 < voice.LevelCount() && ratio / static_cast<double>(1u << level) > 2.0) ++level;
  const int kernel = SincKernels::IndexForRatio(ratio / static_cast<double>(1u << level));
  const int taps = kernels.Taps(kernel);
  const std::uint64_t levelMask = (std::uint64_t{1} << level) - 1;
  const float levelScale = 1.0f / static_cast<float>(1u << level);
  const auto levelFrames = static_cast<std::int64_t>(voice.Frames(level));
  const float invOut = 1.0f / static_cast<float>(outRate);
  const std::uint64_t stepFrames = params.frequency / outRate;
  const std::uint32_t stepFraction = params.frequency % outRate;
  const int channels = voice.Channels();
  const float* samples[2] = {voice.Samples(level, 0), voice.Samples(level, channels - 1)};
  std::array<float, SincKernels::kMaxTaps> window{};

  const std::size_t outFrames = mix.size() / 2;
  for (std::size_t n = 0; n < outFrames; ++n) {
    if (cursor.frame >= frames0) {
      if (!params.looping) return false;
      cursor.frame %= frames0;
    }
    const float phase = (static_cast<float>(cursor.frame & levelMask) +
                         static_cast<float>(cursor.fraction) * invOut) * levelScale;
    const float scaled = phase * SincKernels::kPhases;
    const int row = std::min(static_cast<int>(scaled), SincKernels::kPhases - 1);
    const float t = scaled - static_cast<float>(row);
    const float* coefficients = kernels.Row(kernel, row);
    const std::int64_t start = static_cast<std::int64_t>(cursor.frame >> level) - taps / 2 + 1;
    // A plain voice reads its zero padding past the ends; a looping one wraps instead.
    const bool wraps = params.looping && (start < 0 || start + taps > levelFrames);

    float value[2] = {0.0f, 0.0f};
    for (int c = 0; c < channels; ++c) {
      const float* x = samples[c] + start;
      if (wraps) {
        GatherWrapped(samples[c], levelFrames, start, taps, window.data());
        x = window.data();
      }
      value[c] = Convolve(x, coefficients, taps, t);
    }
    if (channels == 1) value[1] = value[0];
    mix[2 * n] += value[0] * params.gain.left;
    mix[2 * n + 1] += value[1] * params.gain.right;

    cursor.frame += stepFrames;
    cursor.fraction += stepFraction;
    if (cursor.fraction >= outRate) {
      cursor.fraction -= outRate;
      ++cursor.frame;
    }
  }
  return AdvanceEnd(cursor, frames0, params.looping);
}

bool AdvanceEnd(PlayCursor& cursor, std::uint64_t frames, bool looping) {
  if (cursor.frame < frames) return true;
  if (!looping) return false;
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
