// The sound of WAVE_NOISE1 as the program embeds it: level, distribution, spectrum, no repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <span>
#include <unordered_set>
#include <vector>

#include "platform/resources/Resources.h"
#include "tests/voices/SignalMeasures.h"
#include "tests/voices/WaveBytes.h"

namespace {

using namespace voicetest;

class WhiteNoise : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HRSRC resource = FindResourceA(nullptr, "WAVE_NOISE1", "WAVE");
    ASSERT_NE(resource, nullptr);
    const auto* bytes =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    samples = Samples(std::span(bytes, SizeofResource(nullptr, resource)));
  }
  static std::span<const std::int16_t> At(std::size_t start, std::size_t count) {
    return std::span<const std::int16_t>(samples).subspan(start, count);
  }
  static inline std::vector<std::int16_t> samples;
};

TEST_F(WhiteNoise, LastsZeroPointNineFourSeconds) { EXPECT_EQ(samples.size(), 41454u); }

TEST_F(WhiteNoise, LevelIsConstantAtSevenPointSevenDecibelsBelowFullScale) {
  EXPECT_NEAR(Decibels(Rms(samples) / kFullScale), -7.7, 0.1);
  for (std::size_t start = 0; start + 4410 <= samples.size(); start += 4410) {
    EXPECT_NEAR(Decibels(Rms(At(start, 4410)) / kFullScale), -7.7, 0.35) << start;
  }
  // No fade at either end.
  EXPECT_NEAR(Decibels(Rms(At(0, 441)) / kFullScale), -7.7, 1.2);
  EXPECT_NEAR(Decibels(Rms(At(samples.size() - 441, 441)) / kFullScale), -7.7, 1.2);
}

TEST_F(WhiteNoise, AmplitudesAreTriangularOverTheWholeRange) {
  EXPECT_GE(*std::max_element(samples.begin(), samples.end()), 32000);
  EXPECT_LE(*std::min_element(samples.begin(), samples.end()), -32000);

  // Sixteen equal bins over the 16-bit range against the triangle on (-A, A) of the same RMS.
  const double a = Rms(samples) * std::sqrt(6.0);
  auto triangleBelow = [a](double x) {  // cumulative distribution
    x = std::clamp(x, -a, a);
    return x < 0 ? 0.5 * (a + x) * (a + x) / (a * a) : 1.0 - 0.5 * (a - x) * (a - x) / (a * a);
  };
  std::array<int, 16> counts{};
  for (std::int16_t v : samples) ++counts[static_cast<std::size_t>((v + 32768) / 4096)];
  const double n = static_cast<double>(samples.size());
  for (std::size_t bin = 0; bin < counts.size(); ++bin) {
    const double low = -32768.0 + 4096.0 * static_cast<double>(bin);
    const double expected = n * (triangleBelow(low + 4096.0) - triangleBelow(low));
    EXPECT_NEAR(counts[bin], expected, 5.0 * std::sqrt(expected) + 2.0) << "bin " << bin;
  }
  // Kurtosis: 2.4 for a triangle (uniform 1.8, Gaussian 3).
  double m2 = 0.0;
  double m4 = 0.0;
  for (std::int16_t v : samples) {
    const double x2 = static_cast<double>(v) * v;
    m2 += x2;
    m4 += x2 * x2;
  }
  m2 /= n;
  m4 /= n;
  EXPECT_NEAR(m4 / (m2 * m2), 2.4, 0.05);
}

TEST_F(WhiteNoise, SpectrumIsFlatFromZeroTo22Kilohertz) {
  const std::vector<double> power = PowerSpectrum(samples, 1024);
  // 1 kHz bands (about 23 bins each) from the first bin above DC to the last below Nyquist.
  const double binHz = kSampleRate / 1024.0;
  std::vector<double> bands;
  for (double lowHz = 0.0; lowHz < 22000.0; lowHz += 1000.0) {
    double sum = 0.0;
    int bins = 0;
    for (std::size_t k = 1; k + 1 < power.size(); ++k) {
      const double hz = static_cast<double>(k) * binHz;
      if (hz >= lowHz && hz < lowHz + 1000.0) {
        sum += power[k];
        ++bins;
      }
    }
    bands.push_back(sum / bins);
  }
  const double mean =
      std::accumulate(bands.begin(), bands.end(), 0.0) / static_cast<double>(bands.size());
  for (std::size_t band = 0; band < bands.size(); ++band) {
    EXPECT_NEAR(10.0 * std::log10(bands[band] / mean), 0.0, 0.6) << "band " << band << " kHz";
  }
  // Flatness (geometric over arithmetic mean) of the bins themselves: 1 for perfectly flat.
  double logSum = 0.0;
  double sum = 0.0;
  for (std::size_t k = 1; k + 1 < power.size(); ++k) {
    logSum += std::log(power[k]);
    sum += power[k];
  }
  const auto bins = static_cast<double>(power.size() - 2);
  EXPECT_GT(std::exp(logSum / bins) / (sum / bins), 0.97);
}

TEST_F(WhiteNoise, NoStretchRepeatsAnywhere) {
  // Every run of eight samples is unique: no loop, no copied section, no short generator period.
  struct Key {
    std::uint64_t low, high;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.low * 0x9E3779B97F4A7C15ULL ^ k.high);
    }
  };
  std::unordered_set<Key, Hash> seen;
  seen.reserve(samples.size());
  for (std::size_t i = 0; i + 8 <= samples.size(); ++i) {
    Key key{};
    std::memcpy(&key.low, &samples[i], 8);
    std::memcpy(&key.high, &samples[i + 4], 8);
    EXPECT_TRUE(seen.insert(key).second) << "repeat at " << i;
  }
  // And neighbouring samples are independent (white): lag-one correlation near zero.
  double r0 = 0.0;
  double r1 = 0.0;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    r0 += static_cast<double>(samples[i]) * samples[i];
    r1 += static_cast<double>(samples[i]) * samples[i + 1];
  }
  EXPECT_LT(std::fabs(r1 / r0), 0.02);
}

}  // namespace
