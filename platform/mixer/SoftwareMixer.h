#pragma once
// Sums every playing voice into interleaved stereo float at one output rate.
//
// Voices at or below the output rate are resampled straight to it; voices above it to twice
// that rate (the fast bus), which the steep half-rate filter brings down, once for all of them.
// The output bus waits for the fast one's filter delay, and the sum goes through the peak
// limiter: the output is the mix LatencyFrames() frames late, exact where nothing needs limiting.
//
// Threads: voices are made and destroyed on control threads while one audio thread calls Mix.
// Mix takes no lock of its own; each voice guards its state with a short spinlock. A voice leaving
// the mix, or replacing its samples, waits until no pass can still read what it is about to free.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/mixer/Gain.h"
#include "platform/mixer/PeakLimiter.h"
#include "platform/mixer/SharpHalfFilter.h"
#include "platform/mixer/VoiceLevelsCache.h"

class MixerVoice;

class SoftwareMixer {
 public:
  static constexpr int kMaxVoices = 2048;
  static constexpr std::size_t kBlockFrames = 256;
  // Output frames by which the fast bus's filter delays it (half its reach at twice the rate).
  static constexpr std::size_t kFastDelayFrames = SharpHalfFilter::kReach / 2;

  // Voices play at up to highestFrequency frames per second: their samples are prepared down to
  // the rate that needs.
  SoftwareMixer(std::uint32_t outputRate, std::uint32_t highestFrequency);
  SoftwareMixer(const SoftwareMixer&) = delete;
  SoftwareMixer& operator=(const SoftwareMixer&) = delete;

  std::uint32_t OutputRate() const { return m_outputRate; }
  // Frames from a voice's start to its first frame at the output: the fast bus's filter delay
  // and the limiter's look-ahead.
  std::size_t LatencyFrames() const { return kFastDelayFrames + m_limiter.LatencyFrames(); }

  // Fills out (interleaved left/right) with the mix of the playing voices, limited to the
  // limiter's ceiling. Never allocates; one caller at a time.
  void Mix(std::span<float> out);

  // Whether any voice is playing. Any thread: it reads a count, no voice.
  bool AnyPlaying() const { return m_playingVoices.load() > 0; }

  // Told whenever a voice starts to play, on the thread that starts it (the timer thread starts
  // the notes): it must return at once. An output that stops pulling while nothing plays
  // starts again on it.
  class StartObserver {
   public:
    virtual void VoiceStarted() noexcept = 0;

   protected:
    ~StartObserver() = default;
  };
  // One observer at a time, or none. Setting another (or none) returns once no call can still
  // reach the one before, so that it may then go.
  void SetStartObserver(StartObserver* observer);

  // For a mixer that is pulled on the thread that controls its voices (nothing mixes behind
  // their backs): a voice's upsampled copy is then made as the mix reads it, not whole when it is
  // first played. Set before any voice is made.
  void MakeCopiesAsRead() { m_copiesAsRead = true; }
  bool CopiesAsRead() const { return m_copiesAsRead; }

 private:
  friend class MixerVoice;

  // Levels for a voice's samples, shared between voices of the same content.
  VoiceLevelsCache& Levels() { return m_levels; }
  // Adds a voice to the mix; false when the table is full.
  bool Attach(MixerVoice* voice);
  // Removes it; when this returns, the audio thread no longer touches the voice.
  void Detach(MixerVoice* voice);
  // Returns once any mixing pass that was running when called has finished.
  void WaitOutMixingPass() const;
  // A voice went from stopped to playing.
  void VoiceStarted();

  // Mixes one block of up to kBlockFrames frames into out.
  void MixBlock(float* out, std::size_t frames);

  const std::uint32_t m_outputRate;
  VoiceLevelsCache m_levels;
  bool m_copiesAsRead = false;
  std::array<std::atomic<MixerVoice*>, kMaxVoices> m_voices{};
  std::atomic<int> m_highWater{0};
  // Odd while a pass runs.
  std::atomic<std::uint64_t> m_passes{0};
  std::atomic<StartObserver*> m_startObserver{nullptr};
  std::atomic<int> m_playingVoices{0};  // kept by the voices as they start and stop
  std::atomic<int> m_startCalls{0};     // calls of the observer under way

  // The fast bus's planes keep the samples its filter still reaches back to before the block.
  static constexpr std::size_t kFastHistory = 2 * kFastDelayFrames;
  // Past the block: what the filter's zero padding reads.
  static constexpr std::size_t kFastSlack = SharpHalfFilter::kRunLength;
  using FastPlane = std::array<float, kFastHistory + kBlockFrames + kFastSlack>;
  std::array<FastPlane, 4> m_fast{};  // even left, odd left, even right, odd right
  // Output frames since a voice last added to the fast bus: its filter has nothing to give once
  // the history it reads is silent.
  std::size_t m_fastIdleFrames = kFastHistory;
  // Whether the last block added to the fast bus: its block then is to be cleared.
  bool m_fastBlockDirty = false;
  // Output frames since a voice last added different samples to the fast bus's two sides.
  std::size_t m_fastSidesDifferFrames = kFastHistory;
  // Output frames since its sides were last other than one signal times m_fastGains.
  std::size_t m_fastSharedGainsFrames = 0;
  StereoGain m_fastGains{0.0f, 0.0f};
  // The output bus, waiting for the fast bus's filter: the delay's frames, then the block.
  std::array<float, kFastDelayFrames + kBlockFrames> m_left{};
  std::array<float, kFastDelayFrames + kBlockFrames> m_right{};
  std::array<float, kBlockFrames> m_sumLeft{};
  std::array<float, kBlockFrames> m_sumRight{};
  PeakLimiter m_limiter;
};
