#include "platform/sdlaudio/SdlAudioOutput.h"

#include <SDL.h>

#include <span>

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<SoftwareMixer> mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(mixer)));
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kFrames;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, the mixer always sees this.
  output->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output->m_device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(output->m_device, 0);
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (m_device != 0) {
    // Returns once the callback has stopped for good.
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  const std::span<float> samples(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
  output->m_mixer->Mix(samples);
}
