#include "tools/voicegen/PulseTone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "tools/voicegen/PortableMath.h"
#include "tools/voicegen/VoiceFormat.h"

namespace voicegen {
namespace {

using Complex = std::complex<double>;

// The resonance: a second-order band-pass added to the straight path, tuned so that the second
// harmonic ends up 2.4 dB above the fundamental and the third 5 dB below it. Its ringing is the
// decaying overshoot after each edge; a Q of 2 keeps the low state at a quarter of the period.
constexpr double kResonanceHarmonic = 2.3698906;  // centre, in multiples of the fundamental
constexpr double kResonanceGain = 1.5086892;      // band-pass gain added at the centre
constexpr double kResonanceQ = 2.0;

// The first period, rounded up to whole samples.
constexpr std::int32_t kFirstPeriodSamples = 168;

// Harmonics up to the Nyquist frequency of 22050 Hz: 83 x 262.97 Hz = 21826 Hz.
constexpr int kHighestHarmonic = 83;

Complex Resonance(int harmonic) {
  const double r = harmonic / kResonanceHarmonic;
  const Complex bandPass = Complex(0.0, r / kResonanceQ) / Complex(1.0 - r * r, r / kResonanceQ);
  return 1.0 + kResonanceGain * bandPass;
}

// Fourier coefficient of harmonic k of the pulse that is low for the first quarter of each
// period: -(1 - e^(-i pi k / 2)) / (i 2 pi k). Zero for every fourth harmonic.
Complex PulseCoefficient(int harmonic) {
  static constexpr std::array<Complex, 4> kQuarterTurns{Complex(1, 0), Complex(0, -1),
                                                        Complex(-1, 0), Complex(0, 1)};
  const Complex rotation = kQuarterTurns[static_cast<std::size_t>(harmonic % 4)];
  return -(1.0 - rotation) / Complex(0.0, 2.0 * kPi * harmonic);
}

// One exact repeat of the steady wave (ten periods), unscaled.
std::array<double, kPulseCycleSamples> SteadyCycle() {
  std::array<double, kPulseCycleSamples> cycle{};
  for (int k = 1; k <= kHighestHarmonic; ++k) {
    if (k % 4 == 0) continue;
    const Complex c = 2.0 * PulseCoefficient(k) * Resonance(k);
    for (int n = 0; n < kPulseCycleSamples; ++n) {
      const int step = (k * kPulseCyclePeriods * n) % kPulseCycleSamples;
      const double turns = static_cast<double>(step) / kPulseCycleSamples;
      cycle[static_cast<std::size_t>(n)] += c.real() * CosTurns(turns) - c.imag() * SinTurns(turns);
    }
  }
  return cycle;
}

// The decay passes through these levels; between them it is the cubic through all four.
constexpr std::array<double, 4> kDecayTimes{0.0, 1.0, 2.0, 2.980};
constexpr std::array<double, 4> kDecayLevels{0.0, -10.6, -20.6, -28.0};

}  // namespace

double PulseDecayDecibels(double seconds) {
  double level = 0.0;
  for (std::size_t i = 0; i < kDecayTimes.size(); ++i) {
    double basis = 1.0;
    for (std::size_t j = 0; j < kDecayTimes.size(); ++j) {
      if (j != i) basis *= (seconds - kDecayTimes[j]) / (kDecayTimes[i] - kDecayTimes[j]);
    }
    level += kDecayLevels[i] * basis;
  }
  return level;
}

std::vector<std::int16_t> GeneratePulseTone() {
  const std::array<double, kPulseCycleSamples> cycle = SteadyCycle();

  std::vector<double> shaped(kPulseSampleCount);
  for (std::int32_t n = 0; n < kPulseSampleCount; ++n) {
    const double gain = GainOfDecibels(PulseDecayDecibels(static_cast<double>(n) / kSampleRate));
    shaped[static_cast<std::size_t>(n)] =
        cycle[static_cast<std::size_t>(n % kPulseCycleSamples)] * gain;
  }

  // The first period reaches full scale; the decay keeps every later one below it.
  double firstPeak = 0.0;
  for (std::int32_t n = 0; n < kFirstPeriodSamples; ++n)
    firstPeak = std::max(firstPeak, std::fabs(shaped[static_cast<std::size_t>(n)]));
  const double scale = kFullScale / firstPeak;

  std::vector<std::int16_t> samples(kPulseSampleCount);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double value = std::floor(shaped[n] * scale + 0.5);
    samples[n] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
  }
  return samples;
}

}  // namespace voicegen
