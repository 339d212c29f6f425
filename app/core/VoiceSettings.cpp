#include "app/core/VoiceSettings.h"

#include <limits>
#include <vector>

#include <array>
#include <cstdio>
#include <string>

#include "app/core/ReferenceText.h"
#include "platform/files/CFile.h"
#include "res/StringTable.h"
#include "sequencer/MmlSequencer.h"
#include "sound/SoundManager.h"

namespace {

constexpr int kDefaultChannelCount = 4;
// A count above the engine's 16 channels falls back to 15, not 16.
constexpr int32_t kTooManyChannelsFallback = 15;
constexpr const char* kBuiltInVoice = "WAVE_PSG1";
constexpr const char* kBuiltInLastVoice = "WAVE_NOISE1";

// The name test: a voice file must open in read mode; the handle is closed again at once.
bool CanOpenForReading(const std::string& name) {
  CFile file;
  if (!file.Open(name.c_str(), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) {
    return false;
  }
  file.Close();
  return true;
}

}  // namespace

std::array<char, 16> VoiceKey() {
  std::array<char, 16> key{};
  std::snprintf(key.data(), key.size(), "%02d", static_cast<int>(kVoiceIndex));
  return key;
}

int32_t ReadChannelCountSetting(const CAppProfile& profile) {
  // Read as the profile reader gives it: "-3" is -3, a value that is no number is 0.
  const auto count = static_cast<int32_t>(profile.GetProfileInt(
      res::LoadResourceString(res::IDS_STATUS).data(),
      res::LoadResourceString(res::IDS_TOTAL_CH).data(), kDefaultChannelCount));
  return BoundChannelCount(count);
}

int32_t BoundChannelCount(int64_t requested) {
  if (requested > CMmlSequencer::kChannelCount) return kTooManyChannelsFallback;
  if (requested < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(requested);
}

std::vector<PreparedVoice> PrepareChannelVoices(const CAppProfile* profile, int32_t channelCount,
                                                CSoundManager& sound, ByteString* panel) {
  const std::array<char, 16> key = VoiceKey();
  std::vector<PreparedVoice> voices;
  for (int32_t c = 0; c < channelCount; ++c) {
    std::string name;
    if (profile != nullptr) {
      const char* section = res::LoadResourceString(res::IDS_VOICE0 + c).data();
      name = profile->GetProfileString(section, key.data(), "");
      if (!CanOpenForReading(name)) name.clear();
    }
    if (name.empty()) name = c >= channelCount - 1 ? kBuiltInLastVoice : kBuiltInVoice;
    if (panel != nullptr) AppendVoiceLine(*panel, c, kVoiceIndex, name);
    voices.push_back(sound.PrepareVoice(std::move(name)));
  }
  return voices;
}

int32_t InstallChannelVoices(std::vector<PreparedVoice> voices, CSoundManager& sound) {
  int32_t loaded = 0;
  for (PreparedVoice& voice : voices) {
    // A failed load does not advance the count: the next voice takes the same slot.
    if (sound.InstallVoice(loaded, std::move(voice), loaded, 0)) ++loaded;
  }
  return loaded;
}

int32_t LoadChannelVoices(const CAppProfile* profile, int32_t channelCount, CSoundManager& sound,
                          ByteString* panel) {
  return InstallChannelVoices(PrepareChannelVoices(profile, channelCount, sound, panel), sound);
}
