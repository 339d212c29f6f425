#pragma once
// A voice's volume and pan, both in hundredths of a decibel, turned into linear gains.
#include <cmath>
#include <cstdint>

// Volume v (-10000..0, 0 is full level) gives 10^(v/2000).
inline float VolumeGain(std::int32_t volume) {
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

struct StereoGain {
  float left;
  float right;
};

// Pan p > 0 attenuates the left side by p hundredths of a dB, p < 0 the right side by -p; the
// other side stays at full level.
inline StereoGain PanGains(std::int32_t pan) {
  if (pan > 0) return {VolumeGain(-pan), 1.0f};
  if (pan < 0) return {1.0f, VolumeGain(pan)};
  return {1.0f, 1.0f};
}
