#pragma once
// What every real-time output (the PulseAudio, SDL2 and WASAPI streams) promises the sound device
// it serves. Its duties are the member functions below; the base keeps what is the same for all:
// the mixer, the count of pulls and the subscription to voice starts.
//
// The four duties:
//  - pull the mixer on a thread of the output's own (through Pull), never on a caller's;
//  - go idle once nothing has sounded for kIdleSeconds and no voice plays (Idle): no pull, and no
//    thread of the output wakes for sound, as DirectSound stops mixing when no buffer plays;
//  - wake on a voice start (Wake), on the thread that starts it, returning at once, so that the
//    note is what plays next (within a timer period or two of the start);
//  - stop pulling before it is destroyed (Stop): when Stop returns no pull runs or follows and no
//    Wake is under way. Each output's destructor calls it; the device calls it first as well.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "platform/mixer/SoftwareMixer.h"

class AudioOutput : private SoftwareMixer::StartObserver {
 public:
  // Every output takes the mix at this rate, interleaved stereo float32.
  static constexpr int kRate = 48000;
  // Silence this long, with no voice playing, and the output goes idle.
  static constexpr double kIdleSeconds = 2.0;

  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  virtual ~AudioOutput() { StopListening(); }

  // Whether the output asks the mixer for nothing now, and wakes for nothing but a voice start.
  virtual bool Idle() const = 0;
  // A voice started (the mixer tells, while the output listens): resume pulling, and drop
  // whatever silence is queued ahead of the note if the system allows. Never blocks for long.
  virtual void Wake() noexcept = 0;
  // Ends the pulling for good; may be called more than once.
  virtual void Stop() noexcept = 0;

  // How many times the mixer was pulled, and whether the last pull came from a thread other than
  // the one asking (for tests and diagnostics).
  std::uint64_t Pulls() const { return m_pulls.load(); }
  bool LastPullOffThisThread() const {
    return m_pulls.load() > 0 &&
           m_puller.load() != std::hash<std::thread::id>{}(std::this_thread::get_id());
  }

 protected:
  explicit AudioOutput(std::shared_ptr<SoftwareMixer> mixer) : m_mixer(std::move(mixer)) {}

  SoftwareMixer& Mixer() const { return *m_mixer; }
  // From now on voice starts reach Wake; once the stream is open.
  void Listen() { m_mixer->SetStartObserver(this); }
  // Returns once no Wake call is under way or follows; Stop calls it first.
  void StopListening() { m_mixer->SetStartObserver(nullptr); }

  // The mix into out: what the output's own thread calls for each block it sends.
  void Pull(std::span<float> out) {
    m_puller.store(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    m_mixer->Mix(out);
    m_pulls.fetch_add(1);
  }

 private:
  void VoiceStarted() noexcept override { Wake(); }

  std::shared_ptr<SoftwareMixer> m_mixer;
  std::atomic<std::uint64_t> m_pulls{0};
  std::atomic<std::size_t> m_puller{0};
};
