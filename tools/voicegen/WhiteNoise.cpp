#include "tools/voicegen/WhiteNoise.h"

#include <algorithm>
#include <cmath>

#include "tools/voicegen/NoiseSource.h"
#include "tools/voicegen/PortableMath.h"
#include "tools/voicegen/VoiceFormat.h"

namespace voicegen {

std::vector<std::int16_t> GenerateWhiteNoise() {
  constexpr std::uint64_t kSeed = 0x4F7276656C4E5331ULL;  // "OrvelNS1"
  NoiseSource source(kSeed);

  // The sum of two independent uniform values is triangular on (-1, 1) with an RMS of 1/sqrt(6);
  // the span is set so the RMS lands on the wanted level. It reaches a little past full scale,
  // so a handful of the rarest extremes are clipped.
  const double span = kFullScale * GainOfDecibels(kNoiseLevelDecibels) * std::sqrt(6.0);

  std::vector<std::int16_t> samples(kNoiseSampleCount);
  for (std::int16_t& sample : samples) {
    const double first = source.NextUnit();
    const double second = source.NextUnit();
    const double triangular = first + second - 1.0;
    const double value = std::floor(triangular * span + 0.5);
    sample = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
  }
  return samples;
}

}  // namespace voicegen
