#pragma once
// A sound device without hardware: install it as the DirectSound factory, then pull the mix
// yourself at the rate you chose. The renderer and the tests use it; everything runs on the
// calling thread, so it is exact and repeatable.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/dsound/DirectSound.h"

class SoftwareMixer;

class OfflineDevice {
 public:
  explicit OfflineDevice(std::uint32_t outputRate);
  // Removes the factory again if this device installed it.
  ~OfflineDevice();
  OfflineDevice(const OfflineDevice&) = delete;
  OfflineDevice& operator=(const OfflineDevice&) = delete;

  // From now on DirectSoundCreate opens a device that mixes into this one.
  void Install();
  // A device object of its own (reference count 1), for callers that skip the factory.
  IDirectSound* CreateDevice();

  std::uint32_t OutputRate() const;
  // Frames from a buffer's start to its first frame in what Render gives (the mixer's filter
  // delay and the limiter's look-ahead).
  std::size_t LatencyFrames() const;
  // Mixes out.size() / 2 frames of interleaved stereo float.
  void Render(std::span<float> out);
  // Whether any buffer is still playing.
  bool AnyPlaying() const;

 private:
  std::shared_ptr<SoftwareMixer> m_mixer;
  bool m_installed = false;
};
