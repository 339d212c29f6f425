#pragma once
// The samples of a built-in voice (16-bit mono), found in its resource with the sound manager's
// own walk of the RIFF chunks.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/resources/Resources.h"
#include "sound/RiffVoice.h"

namespace tests {

// "WAVE_PSG1" is the pulse voice, "WAVE_NOISE1" the noise; empty when there is no such voice.
inline std::span<const std::uint8_t> BuiltInVoiceSamples(const char* name) {
  HRSRC resource = FindResourceA(nullptr, name, "WAVE");
  if (resource == nullptr) return {};
  const auto* bytes =
      static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  const std::span<const std::uint8_t> voice(bytes, SizeofResource(nullptr, resource));
  const std::optional<RiffVoiceLayout> layout = ParseRiffVoice(voice);
  if (!layout) return {};
  return voice.subspan(layout->dataOffset, layout->dataBytes);
}

}  // namespace tests
