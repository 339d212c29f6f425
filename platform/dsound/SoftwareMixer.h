#pragma once
// Sums every playing secondary buffer into interleaved stereo float at one output rate.
//
// Threads: buffers attach and detach on control threads while one audio thread calls Mix.
// Mix takes no lock of its own; each buffer guards its state with a short spinlock. Detach and
// RetirePass let a control thread wait until no pass can still read what it is about to free.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dsound/VoiceLevelsCache.h"

class SecondaryBuffer;

class SoftwareMixer {
 public:
  static constexpr int kMaxBuffers = 2048;
  static constexpr std::size_t kBlockFrames = 256;

  explicit SoftwareMixer(std::uint32_t outputRate);
  SoftwareMixer(const SoftwareMixer&) = delete;
  SoftwareMixer& operator=(const SoftwareMixer&) = delete;

  std::uint32_t OutputRate() const { return m_outputRate; }
  // Levels for a buffer's samples, shared between buffers of the same content.
  VoiceLevelsCache& Levels() { return m_levels; }

  // Adds a buffer to the mix; false when the table is full.
  bool Attach(SecondaryBuffer* buffer);
  // Removes it; when this returns, the audio thread no longer touches the buffer.
  void Detach(SecondaryBuffer* buffer);
  // Returns once any mixing pass that was running when called has finished.
  void RetirePass() const;

  // Fills out (interleaved left/right) with the sum of the playing buffers, saturated to
  // [-1, 1]. Never allocates; one caller at a time.
  void Mix(std::span<float> out);

  // Whether any attached buffer is playing.
  bool AnyPlaying() const;

 private:
  const std::uint32_t m_outputRate;
  VoiceLevelsCache m_levels;
  std::array<std::atomic<SecondaryBuffer*>, kMaxBuffers> m_buffers{};
  std::atomic<int> m_highWater{0};
  // Odd while a pass runs.
  std::atomic<std::uint64_t> m_passes{0};
  std::array<float, 2 * kBlockFrames> m_block{};
};
