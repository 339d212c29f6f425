#pragma once
// One sound the mixer plays: its samples (as levels), where it plays from, how fast and how loud.
// Control threads change it through the calls below; the audio thread renders it and moves its
// position on. Each call holds the voice's spinlock for a few instructions only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/mixer/Gain.h"
#include "platform/mixer/SampleFormat.h"
#include "platform/mixer/SpinLock.h"
#include "platform/mixer/VoiceLevels.h"
#include "platform/mixer/VoiceRenderer.h"

class SoftwareMixer;

class MixerVoice {
 public:
  // A silent voice of `frames` frames in this format, stopped at its first frame, playing at
  // `frequency` frames per second, full volume, centred. Null when the mixer has no room left.
  static std::unique_ptr<MixerVoice> Create(std::shared_ptr<SoftwareMixer> mixer,
                                            SampleFormat format, std::uint64_t frames,
                                            std::uint32_t frequency);
  // Out of the mix first: once the destructor has begun, no new pass reads this voice, and it
  // waits out the pass that may still be reading it.
  ~MixerVoice();
  MixerVoice(const MixerVoice&) = delete;
  MixerVoice& operator=(const MixerVoice&) = delete;

  SampleFormat Format() const { return m_format; }
  std::uint64_t Frames() const { return m_frames; }

  // Replaces the samples (Frames() frames in Format()). Allocates and may wait for a mixing
  // pass: a loading step, not a playing one.
  void SetSamples(std::span<const std::uint8_t> bytes);

  // Starts from the current position, once or looping; playing already, only the looping changes.
  void Play(bool looping);
  // Stops and keeps the position.
  void Stop();
  // Moves to frame `frame` (less than Frames()).
  void SetPosition(std::uint64_t frame);
  // Frames of the voice per second of sound, 1 up to the mixer's highest frequency.
  void SetFrequency(std::uint32_t frequency);
  // Hundredths of a decibel, -10000 (silence) to 0 (full level).
  void SetVolume(std::int32_t volume);
  // Hundredths of a decibel taken off the left side (pan > 0) or the right (pan < 0),
  // -10000..10000.
  void SetPan(std::int32_t pan);

  struct Status {
    bool playing;
    bool looping;
    std::uint64_t frame;  // the position, in whole frames
  };
  Status GetStatus() const;
  std::uint32_t Frequency() const;
  std::int32_t Volume() const;
  std::int32_t Pan() const;
  // Without the lock, for the mixer's quick checks.
  bool IsPlaying() const { return m_playingHint.load(std::memory_order_acquire); }

  // Audio thread: adds one block of this voice, if it plays, to the mixer's buses at the given
  // output rate; a voice that plays to its end stops there and goes back to its first frame.
  void MixInto(MixBuses& buses, std::uint32_t outputRate);

 private:
  MixerVoice(std::shared_ptr<SoftwareMixer> mixer, SampleFormat format, std::uint64_t frames,
             std::uint32_t frequency);

  struct PlayState {
    bool playing = false;
    bool looping = false;
    PlayCursor cursor;
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    // The two as gains, made by the control calls.
    float volumeGain = 1.0f;
    StereoGain panGains{1.0f, 1.0f};
    std::uint32_t frequency = 0;
    // Bumped by every control call that moves the position, so the mixer does not write back a
    // position computed from the state before it.
    std::uint32_t epoch = 0;
  };

  void SetPlaying(PlayState& state, bool playing);
  // Makes what the voice reads at this frequency (none: its own), the first time any voice of
  // its samples goes there, outside the lock (until it is made, the mixer renders the voice as
  // silence).
  void Prepare(std::optional<std::uint32_t> frequency);

  const std::shared_ptr<SoftwareMixer> m_mixer;
  const SampleFormat m_format;
  const std::uint64_t m_frames;

  // Shared with the audio thread, under m_stateLock.
  mutable SpinLock m_stateLock;
  PlayState m_state;
  std::shared_ptr<VoiceLevels> m_levels;  // null until the first SetSamples
  std::atomic<bool> m_playingHint{false};
};
