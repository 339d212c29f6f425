#pragma once
// Sums every playing voice into interleaved stereo float at one output rate.
//
// Threads: voices are made and destroyed on control threads while one audio thread calls Mix.
// Mix takes no lock of its own; each voice guards its state with a short spinlock. A voice leaving
// the mix, or replacing its samples, waits until no pass can still read what it is about to free.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/mixer/VoiceLevelsCache.h"

class MixerVoice;

class SoftwareMixer {
 public:
  static constexpr int kMaxVoices = 2048;
  static constexpr std::size_t kBlockFrames = 256;

  // Voices play at up to highestFrequency frames per second without aliasing: their samples are
  // prepared down to the rate that needs.
  SoftwareMixer(std::uint32_t outputRate, std::uint32_t highestFrequency);
  SoftwareMixer(const SoftwareMixer&) = delete;
  SoftwareMixer& operator=(const SoftwareMixer&) = delete;

  std::uint32_t OutputRate() const { return m_outputRate; }
  // Frames from a voice's start to its first frame at the output: none, the mix is not delayed.
  std::size_t LatencyFrames() const { return 0; }

  // Fills out (interleaved left/right) with the sum of the playing voices, saturated to
  // [-1, 1]. Never allocates; one caller at a time.
  void Mix(std::span<float> out);

  // Whether any voice is playing.
  bool AnyPlaying() const;

 private:
  friend class MixerVoice;

  // Levels for a voice's samples, shared between voices of the same content.
  VoiceLevelsCache& Levels() { return m_levels; }
  // Adds a voice to the mix; false when the table is full.
  bool Attach(MixerVoice* voice);
  // Removes it; when this returns, the audio thread no longer touches the voice.
  void Detach(MixerVoice* voice);
  // Returns once any mixing pass that was running when called has finished.
  void RetirePass() const;

  const std::uint32_t m_outputRate;
  VoiceLevelsCache m_levels;
  std::array<std::atomic<MixerVoice*>, kMaxVoices> m_voices{};
  std::atomic<int> m_highWater{0};
  // Odd while a pass runs.
  std::atomic<std::uint64_t> m_passes{0};
  std::array<float, 2 * kBlockFrames> m_block{};
};
