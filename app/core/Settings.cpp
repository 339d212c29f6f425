#include <array>
#include <cstdio>
#include <string>

#include "app/core/DialogCore.h"
#include "app/core/ReferenceText.h"
#include "app/core/SongFile.h"
#include "app/core/StringTable.h"
#include "platform/files/CFile.h"

namespace {

constexpr int kDefaultChannelCount = 4;
// A count above the engine's 16 channels falls back to 15, not 16.
constexpr int32_t kTooManyChannelsFallback = 15;
// Each channel has one voice, index 0, whose key is that index as "%02d".
constexpr int32_t kVoiceIndex = 0;
constexpr const char* kBuiltInVoice = "WAVE_PSG1";
constexpr const char* kBuiltInLastVoice = "WAVE_NOISE1";

const char* TableString(UINT id) { return LoadTableString(id).data(); }

std::array<char, 16> VoiceKey() {
  std::array<char, 16> key{};
  std::snprintf(key.data(), key.size(), "%02d", static_cast<int>(kVoiceIndex));
  return key;
}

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

int32_t DialogCore::LoadVoiceSettings(const char* profileName, QByteArray* panel) {
  m_profile.SetProfileName(profileName);

  auto count = static_cast<int32_t>(
      m_profile.GetProfileInt(TableString(IDS_STATUS), TableString(IDS_TOTAL_CH),
                              kDefaultChannelCount));
  if (count > CMmlSequencer::kChannelCount) count = kTooManyChannelsFallback;
  m_sequencer.m_channelCount = count;

  const auto key = VoiceKey();
  int32_t loaded = 0;
  for (int32_t c = 0; c < count; ++c) {
    const char* section = TableString(IDS_VOICE0 + static_cast<UINT>(c));
    std::string name = m_profile.GetProfileString(section, key.data(), "");
    if (!CanOpenForReading(name)) name.clear();
    if (name.empty()) name = c >= count - 1 ? kBuiltInLastVoice : kBuiltInVoice;
    if (panel != nullptr) AppendVoiceLine(*panel, c, kVoiceIndex, name);
    // A failed load does not advance the count: the next voice takes the same slot.
    if (m_sound.LoadVoice(loaded, name, loaded, 0)) ++loaded;
  }
  return loaded;
}

void DialogCore::LoadSettings() {
  const std::lock_guard guard(Lock());
  LoadVoiceSettings(TableString(IDS_PROFILE_NAME), &m_reference);
  m_keepSongFile = ReadSongFile(TableString(IDS_SONG_FILE), m_song) == SongFileRead::Unreadable;
}

void DialogCore::SaveSettings() {
  m_profile.SetProfileName(LoadTableString(IDS_PROFILE_NAME));
  m_profile.WriteProfileInt(TableString(IDS_STATUS), TableString(IDS_TOTAL_CH),
                            m_sequencer.m_channelCount);
  // Every section, whatever the channel count, is rewritten with the value it holds.
  const auto key = VoiceKey();
  for (UINT id = IDS_VOICE0; id <= IDS_VOICE15; ++id) {
    const std::string value = m_profile.GetProfileString(TableString(id), key.data(), "");
    m_profile.WriteProfileString(TableString(id), key.data(), value.c_str());
  }
  if (m_keepSongFile) return;
  WriteSongFile(TableString(IDS_SONG_FILE),
                std::string_view(m_song.constData(), static_cast<std::size_t>(m_song.size())));
}
