#pragma once
// The main dialog's state and logic without a window: the playback clock, the settings and song
// files and the reference text. The window holds it; tests and orvel-render use it alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/AppProfile.h"
#include "app/core/ByteString.h"
#include "app/core/SongFile.h"
#include "app/core/TicketLock.h"
#include "platform/mmtimer/MmTimer.h"
#include "sequencer/MmlSequencer.h"
#include "sound/SoundManager.h"

// A file that SaveSettings could not write, and the system's error code for why.
struct SaveFailure {
  std::string file;  // as the program names it: ".\\Orvel.ini", "Orvel.mml"
  DWORD error = 0;
  // Kept as it was because it could not be read at start-up: the editor never held its song.
  bool notRead = false;

  bool operator==(const SaveFailure&) const = default;
};

// The editor's and the panel's texts as the window took them from its controls, already
// converted; nothing where a control is unchanged, so its string keeps its bytes and buffer.
struct ControlTexts {
  std::optional<ByteString> song;
  std::optional<ByteString> reference;
};

class DialogCore {
 public:
  DialogCore();
  // Stops the clock if it still runs, so no timer call can reach a destroyed dialog.
  virtual ~DialogCore();
  DialogCore(const DialogCore&) = delete;
  DialogCore& operator=(const DialogCore&) = delete;

  // The 16 ms periodic multimedia timer that drives TimerProc. g_mainDialog must be set first.
  void StartClock();
  void StopClock();

  // CSoundManager::InitDevice under the one lock: the clock already ticks at start-up, and the
  // device set-up rewrites the slots and the queue that every tick reads.
  bool InitSoundDevice(HWND window);

  // The window's commands. Each takes the controls' texts into m_song and m_reference, then
  // acts, all under the one lock, which it holds for no more than a swap: the caller has done
  // the slow part (reading and converting the controls) before.
  void StoreTexts(ControlTexts texts);
  // The song in m_song starts from its beginning.
  void Play(ControlTexts texts);
  // Playback stops (every driven channel silenced at the next timer call).
  void Stop();
  // Playback stops and m_song is emptied.
  void Clear(ControlTexts texts);
  // The first steps of closing: the texts taken, playback stopped.
  void StopForClose(ControlTexts texts);

  // The demonstration song into m_song.
  void SetDefaultSong();
  // Channel count, voices and panel lines from ".\Orvel.ini", then the song file into m_song.
  // Takes the state lock itself: the timer thread may already tick.
  void LoadSettings();
  // Channel count and voice entries back to ".\Orvel.ini", m_song to the song file. Returns
  // the files that could not be written (each left as it was), so that closing can say so
  // instead of losing the song without a word; empty when both were written.
  std::vector<SaveFailure> SaveSettings();
  // Closing's first step, before anything stops: whether the song file changed on disk since
  // this copy read or wrote it (another copy of the program in the same folder saved it, or
  // another program did), so that closing asks before replacing it. Forgets the answer of a
  // close that went back. False when the file is kept anyway (it could not be read).
  bool SongFileChangedOnDisk();
  enum class ChangedSongAnswer { overwrite, leaveTheirs, goBack };
  // The answer to that question, for SaveSettings; false when closing is not to go on.
  bool AnswerChangedSongFile(ChangedSongAnswer answer);

  // The reference text into m_reference, with SetDefaultSong and LoadSettings in its middle.
  void BuildReferenceAndLoadSettings();

  // The voice-loading half of LoadSettings on the settings file profileName (read only): sets the
  // channel count, loads one voice per channel into m_sound and, when panel is not null, appends
  // one "chNN-0:name" line per channel to it. Returns the number of voices loaded. Takes the
  // state lock itself, only to put the loaded voices and the count in place; the caller must
  // not hold it.
  int32_t LoadVoiceSettings(const char* profileName, ByteString* panel);

  // The one lock: TimerProc holds it around Tick and FlushRequests, the UI thread around
  // StartSong, every change of m_song's bytes while a song may play, and LoadSettings.
  TicketLock& StateLock() { return m_lock; }

  UINT m_mmTimerId = 0;
  TIMECAPS m_timeCaps{};
  bool m_settingsLoaded = false;
  CSoundManager m_sound;
  CMmlSequencer m_sequencer;
  ByteString m_song;
  ByteString m_reference;

 private:
  // Stores texts; the replaced strings go back into texts, to be freed after the lock is let go.
  void SwapInTexts(ControlTexts& texts);

  TicketLock m_lock;
  CAppProfile m_profile;
  // Set when the song file existed but could not be read whole at start-up; SaveSettings then
  // leaves that file alone rather than replace it with a song it never held.
  bool m_keepSongFile = false;
  DWORD m_songFileReadError = 0;  // why, when m_keepSongFile is set
  // The song file as this copy last read or wrote it; and whether this close leaves the one
  // someone else wrote since.
  SongFileStamp m_songFileStamp;
  bool m_leaveSongFile = false;
};

extern DialogCore* g_mainDialog;
void CALLBACK TimerProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                        DWORD_PTR reserved2);
