/*
 * Gives callers with identical samples and format one shared set of levels, held here only weakly,
 * so a set lives as long as some caller keeps it.
 */
#include "platform/dsound/VoiceLevelsCache.h"

#include <algorithm>

namespace {

// FNV-1a: only a first sieve, the samples themselves are compared before anything is shared.
std::uint64_t Hash(std::span<const BYTE> bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const BYTE b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

}  // namespace

std::shared_ptr<const VoiceLevels> VoiceLevelsCache::Get(std::span<const BYTE> bytes, const WAVEFORMATEX& format) {
  // Hashed before the lock is taken, so a long buffer does not hold up other callers.
  const std::uint64_t hash = Hash(bytes);
  std::lock_guard guard(m_mutex);
  std::erase_if(m_entries, [](const Entry& e) { return e.levels.expired(); });
  for (const Entry& e : m_entries) {
    if (e.hash != hash || e.size != bytes.size() || e.channels != format.nChannels || e.bits != format.wBitsPerSample) {
      continue;
    }
    if (auto levels = e.levels.lock(); levels && levels->Holds(bytes, format)) return levels;
  }
  // Built under the lock, so two callers bringing the same new samples cannot both build a set.
  auto levels = std::make_shared<const VoiceLevels>(bytes, format, m_maxRatio);
  m_entries.push_back(Entry{hash, bytes.size(), format.nChannels, format.wBitsPerSample, levels});
  return levels;
}
