#include "tests/mixer/ReferenceRenderer.h"

#include <cmath>

#include "platform/mixer/HalfBandFilter.h"
#include "platform/mixer/SincKernel.h"
#include "platform/mixer/VoiceLevels.h"

namespace {

using Signal = std::vector<double>;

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

// The level below: the half-band filter centred on every other sample.
Signal Decimate(const Signal& x, bool looping) {
  const HalfBandFilter& filter = HalfBandFilter::Get();
  Signal y((x.size() + 1) / 2);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const auto centre = static_cast<std::int64_t>(2 * i);
    double sum = filter.centre * At(x, centre, looping);
    for (std::size_t k = 0; k < filter.taps.size(); ++k) {
      const auto m = static_cast<std::int64_t>(2 * k + 1);
      sum += filter.taps[k] * (At(x, centre - m, looping) + At(x, centre + m, looping));
    }
    y[i] = sum;
  }
  return y;
}

double Decibels(std::int32_t hundredths) { return std::pow(10.0, hundredths / 2000.0); }

}  // namespace

std::vector<double> RenderReference(const ReferenceVoice& voice, std::uint32_t outputRate,
                                    std::uint32_t highestFrequency, std::size_t frames) {
  const int channels = voice.format.channels;
  const std::size_t frameBytes = voice.format.BytesPerFrame();
  const std::uint64_t length = voice.bytes.size() / frameBytes;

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
  for (double ratio = static_cast<double>(highestFrequency) / outputRate;
       ratio > 2.0 && levels.size() < VoiceLevels::kMaxLevels && levels.back()[0].size() > 1; ratio /= 2.0) {
    std::vector<Signal> next;
    for (const Signal& x : levels.back()) next.push_back(Decimate(x, voice.looping));
    levels.push_back(std::move(next));
  }

  // The level that brings the voice within twice the output rate, then the kernel for the rest.
  const double ratio = static_cast<double>(voice.frequency) / outputRate;
  int level = 0;
  while (level + 1 < static_cast<int>(levels.size()) && ratio / static_cast<double>(1u << level) > 2.0) ++level;
  const SincKernels& kernels = SincKernels::Get();
  const int kernel = SincKernels::IndexForRatio(ratio / static_cast<double>(1u << level));
  const int taps = kernels.Taps(kernel);

  const double volume = Decibels(voice.volume);
  const double left = volume * (voice.pan > 0 ? Decibels(-voice.pan) : 1.0);
  const double right = volume * (voice.pan < 0 ? Decibels(voice.pan) : 1.0);

  std::vector<double> out(2 * frames, 0.0);
  for (std::size_t n = 0; n < frames; ++n) {
    // Output frame n is exactly startFrame + n * frequency / outputRate frames into the voice.
    const std::uint64_t numerator = voice.startFrame * outputRate + n * std::uint64_t{voice.frequency};
    std::uint64_t whole = numerator / outputRate;
    if (whole >= length) {
      if (!voice.looping) break;
      whole %= length;
    }
    const double fraction = static_cast<double>(numerator % outputRate) / outputRate;
    // At the level: frame whole / 2^level, and what is left over as a fraction of one frame.
    const auto index = static_cast<std::int64_t>(whole >> level);
    const double phase =
        (static_cast<double>(whole & ((std::uint64_t{1} << level) - 1)) + fraction) / static_cast<double>(1u << level);
    // The kernel at that phase: a blend of the two table rows around it.
    const double scaled = phase * SincKernels::kPhases;
    const int row = static_cast<int>(scaled);
    const double t = scaled - row;
    const float* coefficients = kernels.Row(kernel, row);
    const float* differences = coefficients + taps;
    double sum[2] = {0.0, 0.0};
    for (int c = 0; c < channels; ++c) {
      for (int j = 0; j < taps; ++j) {
        const double weight = coefficients[j] + t * differences[j];
        sum[c] += weight * At(levels[level][c], index + j - taps / 2 + 1, voice.looping);
      }
    }
    out[2 * n] = sum[0] * left;
    out[2 * n + 1] = sum[channels - 1] * right;
  }
  return out;
}
