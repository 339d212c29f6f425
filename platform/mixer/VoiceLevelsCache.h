#pragma once
// Shares the levels of voices that hold the same samples: the program loads one built-in voice
// into most of its channels, and each copy would otherwise be filtered and stored again.
// Control threads only (a voice given its samples); entries do not keep levels alive.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/mixer/VoiceLevels.h"

class VoiceLevelsCache {
 public:
  explicit VoiceLevelsCache(double maxRatio) : m_maxRatio(maxRatio) {}

  // The levels of these samples: shared with an earlier voice of the same content, else new.
  std::shared_ptr<VoiceLevels> Get(std::span<const std::uint8_t> bytes, SampleFormat format);

 private:
  struct Entry {
    std::uint64_t hash;
    std::size_t size;
    SampleFormat format;
    std::weak_ptr<VoiceLevels> levels;
  };

  const double m_maxRatio;
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
};
