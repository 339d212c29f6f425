#include "platform/mixer/HalfBandFilter.h"

#include <cmath>
#include <numbers>
#include <type_traits>

#include "platform/mixer/SincKernel.h"

namespace {

constexpr double kKaiserBeta = 10.0;

}  // namespace

static_assert(std::is_trivially_destructible_v<HalfBandFilter>);

const HalfBandFilter& HalfBandFilter::Get() {
  static const HalfBandFilter filter;
  return filter;
}

HalfBandFilter::HalfBandFilter() {
  const double norm = BesselI0(kKaiserBeta);
  std::array<double, kOddTaps> exact{};
  double sum = 0.5;
  for (std::size_t i = 0; i < taps.size(); ++i) {
    const double m = 2.0 * static_cast<double>(i) + 1.0;
    const double u = m / (kReach + 1);
    const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / norm;
    const double px = std::numbers::pi * m / 2.0;
    exact[i] = 0.5 * std::sin(px) / px * window;
    sum += 2.0 * exact[i];
  }
  // Unity gain at 0 Hz.
  for (std::size_t i = 0; i < taps.size(); ++i) taps[i] = static_cast<float>(exact[i] / sum);
  centre = static_cast<float>(0.5 / sum);
  for (std::size_t k = 0; k < taps.size(); ++k) {
    odd[kOddTaps - 1 - k] = taps[k];
    odd[kOddTaps + k] = taps[k];
  }
}
