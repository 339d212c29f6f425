// The filter tables the resampler and the decimation read, against their formulas computed here
// on their own: what the reference renderer takes as data is right.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/mixer/HalfBandFilter.h"
#include "platform/mixer/SincKernel.h"

namespace {

// I0 by its power series, summed until the terms no longer count.
double SeriesBesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; term > 1e-18 * sum; ++k) {
    term *= (x / 2.0) * (x / 2.0) / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

double Kaiser(double u, double beta) {
  return std::abs(u) < 1.0 ? SeriesBesselI0(beta * std::sqrt(1.0 - u * u)) / SeriesBesselI0(beta) : 0.0;
}

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

TEST(BesselI0, MatchesItsSeries) {
  for (double x = 0.0; x <= 12.0; x += 0.37) EXPECT_NEAR(BesselI0(x), SeriesBesselI0(x), 1e-14 * SeriesBesselI0(x)) << x;
}

// Kernel i at phase p: tap j sits at t = (j - taps/2 + 1) - p / kPhases and weighs
// sinc(t / scale) / scale under a Kaiser window (beta 8) of half width taps/2, the row scaled to
// a sum of one.
TEST(SincKernels, RowsAreTheWindowedSincAtTheirPhase) {
  const SincKernels& kernels = SincKernels::Get();
  for (int index = 0; index < SincKernels::kScaleCount; ++index) {
    const int taps = kernels.Taps(index);
    const double scale = SincKernels::Scale(index);
    for (int phase = 0; phase < SincKernels::kPhases; phase += 7) {
      std::vector<double> expected(static_cast<std::size_t>(taps));
      double sum = 0.0;
      for (int j = 0; j < taps; ++j) {
        const double t = (j - taps / 2 + 1) - static_cast<double>(phase) / SincKernels::kPhases;
        expected[j] = Sinc(t / scale) / scale * Kaiser(t / (taps / 2), 8.0);
        sum += expected[j];
      }
      const float* row = kernels.Row(index, phase);
      for (int j = 0; j < taps; ++j) {
        ASSERT_NEAR(row[j], expected[j] / sum, 2e-7) << "kernel " << index << " phase " << phase << " tap " << j;
      }
    }
  }
}

TEST(SincKernels, EveryRowHasUnityGainAtZeroHertz) {
  const SincKernels& kernels = SincKernels::Get();
  for (int index = 0; index < SincKernels::kScaleCount; ++index) {
    for (int phase = 0; phase < SincKernels::kPhases; ++phase) {
      const float* row = kernels.Row(index, phase);
      double sum = 0.0;
      for (int j = 0; j < kernels.Taps(index); ++j) sum += row[j];
      ASSERT_NEAR(sum, 1.0, 1e-6) << index << " " << phase;
    }
  }
}

// Row p plus its differences is row p + 1; past the last row, the first one a tap further on.
TEST(SincKernels, DifferencesLeadToTheNextRow) {
  const SincKernels& kernels = SincKernels::Get();
  for (int index = 0; index < SincKernels::kScaleCount; ++index) {
    const int taps = kernels.Taps(index);
    for (int phase = 0; phase < SincKernels::kPhases; ++phase) {
      const float* row = kernels.Row(index, phase);
      for (int j = 0; j < taps; ++j) {
        const double next = phase + 1 < SincKernels::kPhases ? kernels.Row(index, phase + 1)[j]
                            : j > 0                          ? kernels.Row(index, 0)[j - 1]
                                                             : 0.0;
        ASSERT_NEAR(row[j] + row[taps + j], next, 1e-7) << index << " " << phase << " " << j;
      }
    }
  }
}

// What makes a voice at the output's own rate an exact copy of its samples.
TEST(SincKernels, NarrowestKernelAtPhaseZeroIsAUnitImpulse) {
  const SincKernels& kernels = SincKernels::Get();
  const float* row = kernels.Row(0, 0);
  for (int j = 0; j < kernels.Taps(0); ++j) {
    EXPECT_EQ(row[j], j == kernels.Taps(0) / 2 - 1 ? 1.0f : 0.0f) << j;
  }
}

// Tap 2k + 1 of the half-band filter: sinc(m / 2) / 2 under a Kaiser window (beta 10) reaching
// one past the outermost tap, all scaled to a gain of one at 0 Hz.
TEST(HalfBandFilter, TapsAreTheWindowedHalfBandSinc) {
  const HalfBandFilter& filter = HalfBandFilter::Get();
  double sum = 0.5;
  std::vector<double> expected(filter.taps.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const double m = 2.0 * static_cast<double>(k) + 1.0;
    expected[k] = 0.5 * Sinc(m / 2.0) * Kaiser(m / (HalfBandFilter::kReach + 1), 10.0);
    sum += 2.0 * expected[k];
  }
  EXPECT_NEAR(filter.centre, 0.5 / sum, 1e-7);
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(filter.taps[k], expected[k] / sum, 2e-8) << k;
  for (std::size_t k = 0; k < filter.taps.size(); ++k) {
    EXPECT_EQ(filter.odd[HalfBandFilter::kOddTaps + k], filter.taps[k]);
    EXPECT_EQ(filter.odd[HalfBandFilter::kOddTaps - 1 - k], filter.taps[k]);
  }
  for (std::size_t i = 2 * HalfBandFilter::kOddTaps; i < filter.odd.size(); ++i) EXPECT_EQ(filter.odd[i], 0.0f);
}

// Flat to 0.21 of the input rate, at least 95 dB down from 0.29 on.
TEST(HalfBandFilter, PassesToPointTwoOneAndStopsFromPointTwoNine) {
  const HalfBandFilter& filter = HalfBandFilter::Get();
  const auto response = [&](double f) {
    double h = filter.centre;
    for (std::size_t k = 0; k < filter.taps.size(); ++k) {
      h += 2.0 * filter.taps[k] * std::cos(2.0 * std::numbers::pi * f * (2.0 * static_cast<double>(k) + 1.0));
    }
    return h;
  };
  for (double f = 0.0; f <= 0.21; f += 0.005) EXPECT_NEAR(response(f), 1.0, 1e-4) << f;
  for (double f = 0.29; f <= 0.5; f += 0.005) EXPECT_LT(20.0 * std::log10(std::abs(response(f))), -95.0) << f;
}

}  // namespace
