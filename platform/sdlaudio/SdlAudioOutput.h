#pragma once
// The real-time output: one SDL2 callback stream, 48 kHz interleaved stereo float32, a small
// buffer, pulling the software mixer on SDL's audio thread.
#include <cstdint>
#include <memory>

#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/SoftwareMixer.h"

class SdlAudioOutput final : public AudioOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kFrames = 256;

  // Null when SDL has no usable audio driver or no output device opens.
  static std::unique_ptr<SdlAudioOutput> Open(std::shared_ptr<SoftwareMixer> mixer);
  ~SdlAudioOutput() override;

  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

 private:
  SdlAudioOutput(std::shared_ptr<SoftwareMixer> mixer) : m_mixer(std::move(mixer)) {}
  static void Callback(void* self, std::uint8_t* stream, int length);

  std::shared_ptr<SoftwareMixer> m_mixer;
  std::uint32_t m_device = 0;
};
