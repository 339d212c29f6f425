#include "tests/mixer/ReferenceRenderer.h"

#include <cmath>

#include "platform/mixer/SharpHalfFilter.h"
#include "platform/mixer/SincKernel.h"
#include "platform/mixer/VoiceLevels.h"

namespace {

using Signal = std::vector<double>;
using Filter = SharpHalfFilter;
constexpr int kHalfReach = Filter::kReach / 2;

double Decode(const std::uint8_t* p, int bits) {
  if (bits == 8) return (p[0] - 128.0) / 128.0;
  return static_cast<std::int16_t>(p[0] | p[1] << 8) / 32768.0;
}

// Sample i of a level: past its ends silence, or the level again for a looping voice.
double At(const Signal& x, std::int64_t i, bool looping) {
  const auto n = static_cast<std::int64_t>(x.size());
  if (looping) return x[static_cast<std::size_t>((i % n + n) % n)];
  return i >= 0 && i < n ? x[static_cast<std::size_t>(i)] : 0.0;
}

// The level below: the steep filter centred on every other sample. Tap 2i - reach is
// decimateEven[i], tap 2i - reach + 1 decimateOdd[i].
Signal Decimate(const Signal& x, bool looping) {
  const Filter& filter = Filter::Get();
  Signal y((x.size() + 1) / 2);
  for (std::size_t m = 0; m < y.size(); ++m) {
    const auto centre = static_cast<std::int64_t>(2 * m);
    double sum = 0.0;
    for (int i = 0; i < Filter::kEvenTaps; ++i)
      sum += filter.decimateEven[i] * At(x, centre + 2 * i - Filter::kReach, looping);
    for (int i = 0; i < Filter::kOddTaps; ++i)
      sum += filter.decimateOdd[i] * At(x, centre + 2 * i - Filter::kReach + 1, looping);
    y[m] = sum;
  }
  return y;
}

// The rate doubled: sample 2m from the even run around x[m], 2m + 1 from the odd run around
// the half-way point.
Signal Interpolate(const Signal& x, bool looping) {
  const Filter& filter = Filter::Get();
  Signal y(2 * x.size());
  for (std::size_t m = 0; m < x.size(); ++m) {
    const auto at = static_cast<std::int64_t>(m);
    double even = 0.0, odd = 0.0;
    for (int i = 0; i < Filter::kEvenTaps; ++i)
      even += filter.interpolateEven[i] * At(x, at + i - kHalfReach, looping);
    for (int i = 0; i < Filter::kOddTaps; ++i)
      odd += filter.interpolateOdd[i] * At(x, at + 1 + i - kHalfReach, looping);
    y[2 * m] = even;
    y[2 * m + 1] = odd;
  }
  return y;
}

double Decibels(std::int32_t hundredths) { return std::pow(10.0, hundredths / 2000.0); }

// The value of one channel of a level at a position in frames of the level (whole part and
// fraction), by kernel `kernel`: the blend of the two table rows around the phase.
double Interpolated(const Signal& level, std::int64_t whole, double fraction, int kernel,
                    bool looping) {
  const SincKernels& kernels = SincKernels::Get();
  const int taps = kernels.Taps(kernel);
  const double scaled = fraction * SincKernels::kPhases;
  const int row = static_cast<int>(scaled);
  const double t = scaled - row;
  const float* coefficients = kernels.Row(kernel, row);
  const float* differences = coefficients + taps;
  double sum = 0.0;
  for (int j = 0; j < taps; ++j)
    sum += (coefficients[j] + t * differences[j]) * At(level, whole + j - taps / 2 + 1, looping);
  return sum;
}

}  // namespace

std::vector<double> RenderReference(const ReferenceVoice& voice, std::uint32_t outputRate,
                                    std::uint32_t highestFrequency, std::size_t frames) {
  const int channels = voice.format.channels;
  const std::size_t frameBytes = voice.format.BytesPerFrame();
  const std::uint64_t length = voice.bytes.size() / frameBytes;
  const bool looping = voice.looping;

  // levels[l][c]: channel c at level l.
  std::vector<std::vector<Signal>> levels(1, std::vector<Signal>(channels, Signal(length)));
  for (std::uint64_t i = 0; i < length; ++i) {
    for (int c = 0; c < channels; ++c) {
      const std::size_t at = i * frameBytes + static_cast<std::size_t>(c * voice.format.bits / 8);
      levels[0][c][i] = Decode(voice.bytes.data() + at, voice.format.bits);
    }
  }
  // As many levels as the highest frequency needs: each halves the rate until it is within twice
  // the output rate.
  std::size_t levelCount = 1;
  for (double ratio = static_cast<double>(highestFrequency) / outputRate;
       ratio > 2.0 && levelCount < VoiceLevels::kMaxLevels &&
       ((length + (std::uint64_t{1} << (levelCount - 1)) - 1) >> (levelCount - 1)) > 1;
       ratio /= 2.0) {
    ++levelCount;
  }
  // The level this voice is read from, when it plays above the output rate.
  const std::uint64_t fastRate = 2 * std::uint64_t{outputRate};
  int level = 0;
  while ((fastRate << level) < voice.frequency) ++level;
  // A looping voice is its samples repeated without end, and a level's frame m is that endless
  // sound filtered, at frame m 2^level of the voice: the loop repeated 2^level times makes a
  // level with a whole number of frames per repetition, read modulo its length, and the voice
  // is read over those passes one after the other.
  std::uint64_t loopLength = length;
  if (looping && voice.frequency > outputRate && level > 0) {
    loopLength = length << level;
    for (Signal& x : levels[0]) {
      Signal tiled;
      for (int copy = 0; copy < (1 << level); ++copy) tiled.insert(tiled.end(), x.begin(), x.end());
      x = std::move(tiled);
    }
  }
  for (int l = 0; l < level && l + 1 < static_cast<int>(levelCount); ++l) {
    std::vector<Signal> next;
    for (const Signal& x : levels.back()) next.push_back(Decimate(x, looping));
    levels.push_back(std::move(next));
  }

  const double volume = Decibels(voice.volume);
  const double gains[2] = {volume * (voice.pan > 0 ? Decibels(-voice.pan) : 1.0),
                           volume * (voice.pan < 0 ? Decibels(voice.pan) : 1.0)};
  // Where the voice is at `time` output frames after its start (a multiple of a half): the
  // frame and the fraction of one, or nothing once a voice played once has ended.
  const auto positionAt = [&](std::uint64_t halfFrames, std::uint64_t& whole, double& fraction) {
    const std::uint64_t numerator =
        voice.startFrame * 2 * outputRate + halfFrames * std::uint64_t{voice.frequency};
    whole = numerator / (2 * std::uint64_t{outputRate});
    fraction =
        static_cast<double>(numerator % (2 * std::uint64_t{outputRate})) / (2.0 * outputRate);
    if (whole >= length) {
      if (!looping) return false;
      whole %= loopLength;
    }
    return true;
  };

  std::vector<double> out(2 * frames, 0.0);
  if (voice.frequency <= outputRate) {
    // The samples themselves at the output rate on a whole frame, else the upsampled copy.
    const bool copied = voice.frequency == outputRate;
    std::vector<Signal> upsampled;
    if (!copied) {
      for (const Signal& x : levels[0]) upsampled.push_back(Interpolate(x, looping));
    }
    for (std::size_t n = 0; n < frames; ++n) {
      std::uint64_t whole;
      double fraction;
      if (!positionAt(2 * n, whole, fraction)) break;
      for (int side = 0; side < 2; ++side) {
        const int c = std::min(side, channels - 1);
        const double value =
            copied ? levels[0][c][whole]
                   : Interpolated(upsampled[c],
                                  static_cast<std::int64_t>(2 * whole + (fraction >= 0.5 ? 1 : 0)),
                                  2.0 * fraction - (fraction >= 0.5 ? 1.0 : 0.0), 0, looping);
        out[2 * n + side] = value * gains[side];
      }
    }
    return out;
  }

  // Above the output rate: the level that brings the voice within twice the output rate, at
  // every half frame, then the steep filter down to the output rate, centred on each frame.
  if (level >= static_cast<int>(levelCount)) return out;
  const int kernel = SincKernels::IndexForRatio(static_cast<double>(voice.frequency) /
                                                static_cast<double>(fastRate << level));
  const std::uint64_t scale = std::uint64_t{1} << level;
  const std::size_t fastSamples = 2 * frames + Filter::kReach + 1;
  std::vector<Signal> fast(2, Signal(fastSamples, 0.0));
  for (std::size_t q = 0; q < fastSamples; ++q) {
    std::uint64_t whole;
    double fraction;
    if (!positionAt(q, whole, fraction)) break;
    // At the level: frame whole / 2^level, and what is left over as a fraction of one frame.
    const auto index = static_cast<std::int64_t>(whole / scale);
    const double phase =
        (static_cast<double>(whole % scale) + fraction) / static_cast<double>(scale);
    // Exactly 2^level times the fast rate on a whole frame of the level: the level's samples.
    const bool copied = voice.frequency == (fastRate << level) && phase == 0.0;
    for (int side = 0; side < 2; ++side) {
      const Signal& x = levels[level][std::min(side, channels - 1)];
      fast[side][q] =
          (copied ? At(x, index, looping) : Interpolated(x, index, phase, kernel, looping)) *
          gains[side];
    }
  }
  const Filter& filter = Filter::Get();
  for (std::size_t n = 0; n < frames; ++n) {
    for (int side = 0; side < 2; ++side) {
      double sum = 0.0;
      const auto centre = static_cast<std::int64_t>(2 * n);
      for (int i = 0; i < Filter::kEvenTaps; ++i)
        sum += filter.decimateEven[i] * At(fast[side], centre + 2 * i - Filter::kReach, false);
      for (int i = 0; i < Filter::kOddTaps; ++i)
        sum += filter.decimateOdd[i] * At(fast[side], centre + 2 * i - Filter::kReach + 1, false);
      out[2 * n + side] = sum;
    }
  }
  return out;
}
