#include "platform/mixer/SharpHalfFilter.h"

#include <cmath>
#include <numbers>
#include <type_traits>

#include "platform/mixer/SincKernel.h"

namespace {

// The pass band ends at 0.225 of the rate and the stop band begins at 0.25. A Kaiser window of
// beta 10 over 2 x 124 + 1 taps makes the transition that narrow at 100 dB of attenuation, with
// the cut-off placed where the stop band starts in time (the pass band then droops 0.003 dB at
// its end).
constexpr double kCutOff = 0.2364;
constexpr double kKaiserBeta = 10.0;

}  // namespace

static_assert(std::is_trivially_destructible_v<SharpHalfFilter>);

const SharpHalfFilter& SharpHalfFilter::Get() {
  static const SharpHalfFilter filter;
  return filter;
}

SharpHalfFilter::SharpHalfFilter() {
  const double norm = BesselI0(kKaiserBeta);
  double sum = 0.0;
  for (int k = -kReach; k <= kReach; ++k) {
    const double u = static_cast<double>(k) / (kReach + 1);
    const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / norm;
    const double x = 2.0 * kCutOff * k;
    const double sinc = k == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    taps[static_cast<std::size_t>(k + kReach)] = 2.0 * kCutOff * sinc * window;
    sum += taps[static_cast<std::size_t>(k + kReach)];
  }
  for (double& t : taps) t /= sum;  // unity gain at 0 Hz

  double evenSum = 0.0, oddSum = 0.0;
  for (int i = 0; i < kEvenTaps; ++i) evenSum += taps[static_cast<std::size_t>(2 * i)];
  for (int i = 0; i < kOddTaps; ++i) oddSum += taps[static_cast<std::size_t>(2 * i + 1)];
  for (int i = 0; i < kEvenTaps; ++i) {
    const double t = taps[static_cast<std::size_t>(2 * i)];
    decimateEven[static_cast<std::size_t>(i)] = static_cast<float>(t);
    interpolateEven[static_cast<std::size_t>(i)] = static_cast<float>(t / evenSum);
  }
  for (int i = 0; i < kOddTaps; ++i) {
    const double t = taps[static_cast<std::size_t>(2 * i + 1)];
    decimateOdd[static_cast<std::size_t>(i)] = static_cast<float>(t);
    interpolateOdd[static_cast<std::size_t>(i)] = static_cast<float>(t / oddSum);
  }
}
