#pragma once
// Songs can hold numbers of any size; everything derived from them is worked out in 64 bits and
// brought back into the 32-bit range by saturation, so no result is ever undefined.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvel::sequencer {

inline constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

constexpr int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

constexpr int32_t ClampToRange(int64_t value, int32_t min, int32_t max) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, min, max));
}

}  // namespace orvel::sequencer
