// The folded correlation against the plain one, whichever copy of the loops runs: taps that read
// the same backwards, odd and even in number, over output counts that end in each of its loops
// (64 at a time, 8 at a time, one by one), written and added. And the premise of its use: the
// fast bus's filter runs read the same backwards, to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mixer/Correlate.h"
#include "platform/mixer/SharpHalfFilter.h"

namespace {

struct FoldCase {
  std::size_t taps;
  std::size_t count;
};

class CorrelateSymmetricTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(CorrelateSymmetricTest, MatchesThePlainCorrelation) {
  const FoldCase& c = GetParam();
  std::vector<float> taps(c.taps);
  for (std::size_t i = 0; i < c.taps; ++i) {
    const double u = static_cast<double>(std::min(i, c.taps - 1 - i));
    taps[i] = static_cast<float>(std::cos(0.37 * u) / (1.0 + u));
  }
  // Correlate takes runs padded to a multiple of 8 with zeros.
  std::vector<float> padded((c.taps + 7) / 8 * 8, 0.0f);
  std::copy(taps.begin(), taps.end(), padded.begin());
  std::vector<float> in(c.count + padded.size());
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(c.taps * 1000 + c.count);
  for (float& x : in) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  std::vector<float> expected(c.count), folded(c.count);
  Correlate(in.data(), padded.data(), padded.size(), expected.data(), c.count);
  CorrelateSymmetric(in.data(), taps.data(), c.taps, folded.data(), c.count, false);
  for (std::size_t m = 0; m < c.count; ++m)
    ASSERT_NEAR(folded[m], expected[m], 1e-5) << "output " << m;

  // Added: what was there plus the same sums.
  std::vector<float> added(c.count, 0.5f);
  CorrelateSymmetric(in.data(), taps.data(), c.taps, added.data(), c.count, true);
  for (std::size_t m = 0; m < c.count; ++m)
    ASSERT_NEAR(added[m], 0.5f + expected[m], 1e-5) << "output " << m;
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrelateSymmetricTest,
                         ::testing::Values(FoldCase{125, 256}, FoldCase{124, 256},
                                           FoldCase{125, 37}, FoldCase{124, 71}, FoldCase{1, 9},
                                           FoldCase{2, 64}, FoldCase{7, 135}, FoldCase{16, 200},
                                           FoldCase{249, 1}),
                         [](const auto& test) {
                           return "Taps" + std::to_string(test.param.taps) + "Outputs" +
                                  std::to_string(test.param.count);
                         });

TEST(CorrelateSymmetric, TheFastBusFilterRunsReadTheSameBackwards) {
  const SharpHalfFilter& filter = SharpHalfFilter::Get();
  for (int i = 0; i < SharpHalfFilter::kEvenTaps; ++i) {
    ASSERT_EQ(filter.decimateEven[static_cast<std::size_t>(i)],
              filter.decimateEven[static_cast<std::size_t>(SharpHalfFilter::kEvenTaps - 1 - i)])
        << i;
  }
  for (int i = 0; i < SharpHalfFilter::kOddTaps; ++i) {
    ASSERT_EQ(filter.decimateOdd[static_cast<std::size_t>(i)],
              filter.decimateOdd[static_cast<std::size_t>(SharpHalfFilter::kOddTaps - 1 - i)])
        << i;
  }
}

}  // namespace
