// Converting a channel's note, volume and pan into the sound manager's rate, volume and pan.
#include <array>
#include <cmath>

#include "sequencer/MmlSequencer.h"
#include "sequencer/Saturate.h"

using namespace orvel::sequencer;

namespace {

// 440 * 2^(r/12) truncated, for r from -11 to 11: the rate of a note before its octave shift.
// Worked out once with the same double arithmetic as a direct call would use.
const std::array<int32_t, 23> kBaseRates = [] {
  std::array<int32_t, 23> rates{};
  for (int32_t r = -11; r <= 11; ++r) {
    rates[r + 11] = static_cast<int32_t>(std::pow(2.0, r * 0.08333333333333333) * 440.0);
  }
  return rates;
}();

// -(10000^((100 - v) / 100)) truncated, for v from 0 to 100; other volumes are computed directly.
double Attenuation(int32_t volume) {
  return std::pow(10000.0, static_cast<double>(100 - int64_t{volume}) * 0.01);
}

const std::array<int32_t, 101> kVolumeOutputs = [] {
  std::array<int32_t, 101> outputs{};
  for (int32_t v = 0; v <= 100; ++v) outputs[v] = -static_cast<int32_t>(Attenuation(v));
  return outputs;
}();

// Truncates an attenuation (always above 0) toward zero; one beyond 32 bits saturates.
int32_t TruncateAttenuation(double value) {
  if (!(value < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// base * 2^shift. The formula holds for shifts of 0 and up while the rate fits 32 bits; beyond
// that it saturates, and below 0 the base is halved per step, truncating, down to 0.
int32_t ShiftRate(int32_t base, int64_t shift) {
  if (shift >= 0) {
    if (shift > 31) return INT32_MAX;
    return SaturateToInt32(int64_t{base} << shift);
  }
  if (shift < -31) return 0;
  return base >> -shift;
}

}  // namespace

int32_t CMmlSequencer::NoteNumber(const MmlChannel& channel) {
  return SaturateToInt32(int64_t{channel.key} + 12 * (int64_t{channel.octave} - 4) +
                         channel.semitone);
}

void CMmlSequencer::SetNoteOutput(int32_t pan, int32_t n, int32_t volume) {
  const int64_t m = int64_t{n} + 44;
  const int64_t q = m / 12;
  const int64_t r = m - 12 * q;
  m_rateOut = ShiftRate(kBaseRates[static_cast<std::size_t>(r + 11)], q + 3);

  if (volume >= 0 && volume <= 100) {
    m_volumeOut = kVolumeOutputs[static_cast<std::size_t>(volume)];
  } else {
    m_volumeOut = -TruncateAttenuation(Attenuation(volume));
  }
  m_panOut = SaturateToInt32(int64_t{pan} * 158);
}
