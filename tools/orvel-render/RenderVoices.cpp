/*
 * Loads a render's built-in voices, noise for the last channel.
 */
#include "tools/orvel-render/RenderVoices.h"

#include "sound/SoundManager.h"

std::int32_t LoadDefaultVoices(CSoundManager& sound, std::int32_t channelCount) {
  std::int32_t loaded = 0;
  for (std::int32_t c = 0; c < channelCount; ++c) {
    const char* name = c >= channelCount - 1 ? "WAVE_NOISE1" : "WAVE_PSG1";
    // A failed load leaves no gap: the next voice takes its slot.
    if (sound.LoadVoice(loaded, name, loaded, 0)) ++loaded;
  }
  return loaded;
}
