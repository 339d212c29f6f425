#include <cerrno>
#include <mutex>
#include <string>

#include "app/core/DialogCore.h"
#include "app/core/SongFile.h"
#include "app/core/VoiceSettings.h"
#include "platform/win32/LastError.h"
#include "res/StringTable.h"

namespace {

const char* TableString(int id) { return res::LoadResourceString(id).data(); }

}  // namespace

int32_t DialogCore::LoadVoiceSettings(const char* profileName, ByteString* panel) {
  m_profile.SetProfileName(profileName);
  const int32_t channelCount = ReadChannelCountSetting(m_profile);
  // Reading and decoding the voices is the slow part: done before the lock is taken.
  std::vector<PreparedVoice> voices =
      PrepareChannelVoices(&m_profile, channelCount, m_sound, panel);
  const std::lock_guard guard(m_lock);
  m_sequencer.m_channelCount = channelCount;
  return InstallChannelVoices(std::move(voices), m_sound);
}

void DialogCore::LoadSettings() {
  // The song file is read before the lock is taken and only swapped in under it.
  ByteString song;
  const char* songName = TableString(res::IDS_SONG_FILE);
  const SongFileRead read = ReadSongFile(songName, song);
  // A song there but not read stays on the disk; the demo song is only the editor's.
  m_keepSongFile = read == SongFileRead::Unreadable || read == SongFileRead::Refused;
  m_songFileReadError = m_keepSongFile ? GetLastError() : 0;
  m_songFileStamp = StampSongFile(songName);
  m_leaveSongFile = false;
  LoadVoiceSettings(TableString(res::IDS_PROFILE_NAME), &m_reference);
  const std::lock_guard guard(StateLock());
  if (read == SongFileRead::Loaded) std::swap(m_song, song);
}

std::vector<SaveFailure> DialogCore::SaveSettings() { return SaveSettings(m_song.view()); }

std::vector<SaveFailure> DialogCore::SaveSettings(std::string_view song) {
  std::vector<SaveFailure> failures;
  const char* profileName = TableString(res::IDS_PROFILE_NAME);
  // Every write is made, failed or not; the first failure says why the file is as it was.
  DWORD profileError = 0;
  const auto note = [&](BOOL written) {
    if (!written && profileError == 0) profileError = GetLastError() != 0 ? GetLastError() : EIO;
  };
  m_profile.SetProfileName(profileName);
  note(m_profile.WriteProfileInt(TableString(res::IDS_STATUS), TableString(res::IDS_TOTAL_CH),
                                 m_sequencer.m_channelCount));
  // Every section, whatever the channel count, is rewritten with the value it holds.
  const auto key = VoiceKey();
  for (int id = res::IDS_VOICE0; id <= res::IDS_VOICE15; ++id) {
    const std::string value = m_profile.GetProfileString(TableString(id), key.data(), "");
    note(m_profile.WriteProfileString(TableString(id), key.data(), value.c_str()));
  }
  if (profileError != 0) failures.push_back({profileName, profileError});

  const char* songName = TableString(res::IDS_SONG_FILE);
  if (m_keepSongFile) {
    failures.push_back({songName, m_songFileReadError, true});
    return failures;
  }
  if (m_leaveSongFile) return failures;  // the user chose to keep what another copy saved
  SetLastError(0);
  if (!WriteSongFile(songName, song)) {
    failures.push_back({songName, GetLastError() != 0 ? GetLastError() : EIO});
    return failures;
  }
  // Ours now: a later close (after going back from a box) does not ask about it.
  m_songFileStamp = StampSongFile(songName);
  return failures;
}

bool DialogCore::SongFileChangedOnDisk() {
  m_leaveSongFile = false;
  if (m_keepSongFile) return false;
  return StampSongFile(TableString(res::IDS_SONG_FILE)) != m_songFileStamp;
}

bool DialogCore::AnswerChangedSongFile(ChangedSongAnswer answer) {
  m_leaveSongFile = answer == ChangedSongAnswer::leaveTheirs;
  return answer != ChangedSongAnswer::goBack;
}
