// The filter tables the resampler and the decimation read, against their formulas computed here
// on their own: what the reference renderer takes as data is right.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "platform/mixer/SharpHalfFilter.h"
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
  return std::abs(u) < 1.0 ? SeriesBesselI0(beta * std::sqrt(1.0 - u * u)) / SeriesBesselI0(beta)
                           : 0.0;
}

double Sinc(double x) {
  return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

TEST(BesselI0, MatchesItsSeries) {
  for (double x = 0.0; x <= 12.0; x += 0.37)
    EXPECT_NEAR(BesselI0(x), SeriesBesselI0(x), 1e-14 * SeriesBesselI0(x)) << x;
}

// Kernel i at phase p: tap j sits at t = (j - taps/2 + 1) - p / kPhases and weighs
// 2 fc sinc(2 fc t), fc halfway between the kernel's pass and stop frequencies, under a Kaiser
// window of its beta and half width taps/2, the row scaled to a sum of one.
TEST(SincKernels, RowsAreTheWindowedSincAtTheirPhase) {
  const SincKernels& kernels = SincKernels::Get();
  for (int index = 0; index < SincKernels::kKernelCount; ++index) {
    const int taps = kernels.Taps(index);
    const SincKernels::Design& design = SincKernels::kDesigns[static_cast<std::size_t>(index)];
    const double cutOff = (design.pass + design.stop) / 2.0;
    for (int phase = 0; phase < SincKernels::kPhases; phase += 7) {
      std::vector<double> expected(static_cast<std::size_t>(taps));
      double sum = 0.0;
      for (int j = 0; j < taps; ++j) {
        const double t = (j - taps / 2 + 1) - static_cast<double>(phase) / SincKernels::kPhases;
        expected[j] = 2.0 * cutOff * Sinc(2.0 * cutOff * t) * Kaiser(t / (taps / 2), design.beta);
        sum += expected[j];
      }
      const float* row = kernels.Row(index, phase);
      for (int j = 0; j < taps; ++j) {
        ASSERT_NEAR(row[j], expected[j] / sum, 2e-7)
            << "kernel " << index << " phase " << phase << " tap " << j;
      }
    }
  }
}

TEST(SincKernels, EveryRowHasUnityGainAtZeroHertz) {
  const SincKernels& kernels = SincKernels::Get();
  for (int index = 0; index < SincKernels::kKernelCount; ++index) {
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
  for (int index = 0; index < SincKernels::kKernelCount; ++index) {
    const int taps = kernels.Taps(index);
    for (int phase = 0; phase < SincKernels::kPhases; ++phase) {
      const float* row = kernels.Row(index, phase);
      for (int j = 0; j < taps; ++j) {
        const double next = phase + 1 < SincKernels::kPhases ? kernels.Row(index, phase + 1)[j]
                            : j > 0                          ? kernels.Row(index, 0)[j - 1]
                                                             : 0.0;
        // Taps reach 1.07, where one float step is 1.2e-7.
        ASSERT_NEAR(row[j] + row[taps + j], next, 2e-7) << index << " " << phase << " " << j;
      }
    }
  }
}

// The kernels as the renderer uses them, every row blended with the next: their spectrum (the
// tabulated kernel as a function of continuous time) is flat to within 0.0005 dB up to the pass
// frequency and at least 98 dB down from the stop frequency on, out to six times the input rate.
TEST(SincKernels, EachPassesItsBandAndStopsBeyondIt) {
  const SincKernels& kernels = SincKernels::Get();
  constexpr int kSubPhases = 4;  // blends between rows, as a fractional phase makes them
  for (int index = 0; index < SincKernels::kKernelCount; ++index) {
    const int taps = kernels.Taps(index);
    const SincKernels::Design& design = SincKernels::kDesigns[static_cast<std::size_t>(index)];
    const auto response = [&](double f) {
      std::complex<double> sum = 0.0;
      for (int phase = 0; phase < SincKernels::kPhases; ++phase) {
        const float* row = kernels.Row(index, phase);
        for (int s = 0; s < kSubPhases; ++s) {
          const double blend = static_cast<double>(s) / kSubPhases;
          for (int j = 0; j < taps; ++j) {
            const double t = (j - taps / 2 + 1) - (phase + blend) / SincKernels::kPhases;
            const double weight = row[j] + blend * row[taps + j];
            sum += weight * std::polar(1.0, -2.0 * std::numbers::pi * f * t);
          }
        }
      }
      return std::abs(sum) / (SincKernels::kPhases * kSubPhases);
    };
    for (double f = 0.0; f <= design.pass; f += 0.01)
      EXPECT_NEAR(response(f), 1.0, 6e-5) << index << " " << f;
    for (double f = design.stop; f <= 6.0; f += 0.0137) {
      EXPECT_LT(20.0 * std::log10(response(f)), -98.0) << index << " " << f;
    }
  }
}

// The steep half-rate filter: tap k is 2 fc sinc(2 fc k) under a Kaiser window (beta 10)
// reaching one past the outermost tap, all scaled to a gain of one at 0 Hz; its runs for halving
// and doubling a rate are those taps, the doubling's scaled to a sum of one each.
TEST(SharpHalfFilter, TapsAreTheWindowedSinc) {
  const SharpHalfFilter& filter = SharpHalfFilter::Get();
  constexpr int kReach = SharpHalfFilter::kReach;
  constexpr double kCutOff = 0.2364;
  std::vector<double> expected(2 * kReach + 1);
  double sum = 0.0;
  for (int k = -kReach; k <= kReach; ++k) {
    expected[k + kReach] = 2.0 * kCutOff * Sinc(2.0 * kCutOff * k) *
                           Kaiser(static_cast<double>(k) / (kReach + 1), 10.0);
    sum += expected[k + kReach];
  }
  double evenSum = 0.0, oddSum = 0.0;
  for (int k = -kReach; k <= kReach; ++k) {
    expected[k + kReach] /= sum;
    ((k + kReach) % 2 == 0 ? evenSum : oddSum) += expected[k + kReach];
    EXPECT_NEAR(filter.taps[k + kReach], expected[k + kReach], 1e-12) << k;
  }
  for (int i = 0; i < SharpHalfFilter::kEvenTaps; ++i) {
    EXPECT_EQ(filter.decimateEven[i], static_cast<float>(expected[2 * i])) << i;
    EXPECT_FLOAT_EQ(filter.interpolateEven[i], static_cast<float>(expected[2 * i] / evenSum)) << i;
  }
  for (int i = 0; i < SharpHalfFilter::kOddTaps; ++i) {
    EXPECT_EQ(filter.decimateOdd[i], static_cast<float>(expected[2 * i + 1])) << i;
    EXPECT_FLOAT_EQ(filter.interpolateOdd[i], static_cast<float>(expected[2 * i + 1] / oddSum))
        << i;
  }
  // The padding of the runs is zero.
  for (std::size_t i = SharpHalfFilter::kEvenTaps; i < SharpHalfFilter::kRunLength; ++i) {
    EXPECT_EQ(filter.decimateEven[i], 0.0f);
    EXPECT_EQ(filter.interpolateEven[i], 0.0f);
  }
  for (std::size_t i = SharpHalfFilter::kOddTaps; i < SharpHalfFilter::kRunLength; ++i) {
    EXPECT_EQ(filter.decimateOdd[i], 0.0f);
    EXPECT_EQ(filter.interpolateOdd[i], 0.0f);
  }
}

// Flat to 0.225 of the rate within 0.003 dB, at least 100 dB down from 0.25 on: by the float taps
// the mixer uses, for halving and for each half of doubling.
TEST(SharpHalfFilter, PassesToPointTwoTwoFiveAndStopsFromAQuarter) {
  const SharpHalfFilter& filter = SharpHalfFilter::Get();
  constexpr int kHalf = SharpHalfFilter::kReach / 2;
  // The response of the runs as one filter at the higher rate: even run at offsets 2i - reach,
  // odd run at 2i - reach + 1.
  const auto response = [&](const auto& even, const auto& odd, double f, double scale) {
    std::complex<double> h = 0.0;
    for (int i = 0; i < SharpHalfFilter::kEvenTaps; ++i) {
      h += scale * even[static_cast<std::size_t>(i)] *
           std::polar(1.0, -2.0 * std::numbers::pi * f * (2 * i - 2 * kHalf));
    }
    for (int i = 0; i < SharpHalfFilter::kOddTaps; ++i) {
      h += scale * odd[static_cast<std::size_t>(i)] *
           std::polar(1.0, -2.0 * std::numbers::pi * f * (2 * i - 2 * kHalf + 1));
    }
    return std::abs(h);
  };
  for (double f = 0.0; f <= 0.225; f += 0.0025) {
    EXPECT_NEAR(response(filter.decimateEven, filter.decimateOdd, f, 1.0), 1.0, 4e-4) << f;
    EXPECT_NEAR(response(filter.interpolateEven, filter.interpolateOdd, f, 0.5), 1.0, 4e-4) << f;
  }
  for (double f = 0.25; f <= 0.5; f += 0.0005) {
    EXPECT_LT(20.0 * std::log10(response(filter.decimateEven, filter.decimateOdd, f, 1.0)), -100.0)
        << f;
    EXPECT_LT(20.0 * std::log10(response(filter.interpolateEven, filter.interpolateOdd, f, 0.5)),
              -100.0)
        << f;
  }
}

}  // namespace
