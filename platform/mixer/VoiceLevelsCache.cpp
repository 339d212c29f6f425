#include "platform/mixer/VoiceLevelsCache.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Only a first sieve, eight bytes a step: the bytes themselves are compared before anything is
// shared. Four words at a time, each into a hash of its own: one chain of multiplies would wait
// on itself, and every voice loaded is hashed whole.
std::uint64_t Hash(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const auto step = [](std::uint64_t hash, const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return std::rotl((hash ^ word) * kMultiplier, 31);
  };
  std::uint64_t lanes[4] = {bytes.size(), 1, 2, 3};
  std::size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    for (int lane = 0; lane < 4; ++lane)
      lanes[lane] = step(lanes[lane], bytes.data() + i + 8 * lane);
  }
  std::uint64_t hash = lanes[0];
  for (int lane = 1; lane < 4; ++lane) hash = std::rotl((hash ^ lanes[lane]) * kMultiplier, 31);
  for (; i + 8 <= bytes.size(); i += 8) hash = step(hash, bytes.data() + i);
  for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * kMultiplier;
  return hash;
}

}  // namespace

std::shared_ptr<VoiceLevels> VoiceLevelsCache::Get(std::span<const std::uint8_t> bytes,
                                                   SampleFormat format) {
  const std::uint64_t hash = Hash(bytes);
  std::lock_guard guard(m_mutex);
  std::erase_if(m_entries, [](const Entry& e) { return e.levels.expired(); });
  for (const Entry& e : m_entries) {
    if (e.hash != hash || e.size != bytes.size() || e.format != format) continue;
    if (auto levels = e.levels.lock(); levels && levels->Holds(bytes, format)) return levels;
  }
  auto levels = std::make_shared<VoiceLevels>(bytes, format, m_maxRatio);
  m_entries.push_back(Entry{hash, bytes.size(), format, levels});
  return levels;
}
