#pragma once
// The main dialog's state and logic without a window: the playback clock, the settings and song
// files and the reference text. The window holds it; tests and orvel-render use it alone.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/AppProfile.h"
#include "app/core/ByteString.h"
#include "app/core/PlayRegion.h"
#include "app/core/SongFile.h"
#include "app/core/TicketLock.h"
#include "platform/mmtimer/MmTimer.h"
#include "sequencer/MmlSequencer.h"
#include "sequencer/SongTimeline.h"
#include "sound/SoundManager.h"

// A file that SaveSettings could not write, and the system's error code for why.
class DialogWindow;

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
  // Play from a place in the text (byte offsets into the song the texts give, or m_song): the
  // cursor's place (F7), the start of the cursor's line (F6), or a selection played in a loop
  // until Stop (F7 with a selection). The song runs silently from its beginning to the tick at
  // which the place's channel reaches it, then every channel sounds on from there. What
  // FindPlayRegion says of a place never reached holds: the song then plays from its beginning.
  // Returns where it started.
  PlayRegionStart PlayFromCursor(ControlTexts texts, std::int32_t offset);
  PlayRegionStart PlayFromLine(ControlTexts texts, std::int32_t offset);
  PlayRegionStart PlaySelection(ControlTexts texts, std::int32_t from, std::int32_t to);
  // Playback stops (every driven channel silenced at the next timer call).
  void Stop();

  // Mute and solo, per channel (0..15). A muted channel runs on without sound: its slot is never
  // started (a voice ringing when it is muted is stopped at the next timer call), so that
  // unmuting brings it back at its next note. While any channel is soloed, only soloed channels
  // that are not muted sound. The song, the trace and the files never change.
  void ToggleMute(std::int32_t channel);
  void ToggleSolo(std::int32_t channel);
  bool Muted(std::int32_t channel) const;
  bool Soloed(std::int32_t channel) const;
  // Bit c set when channel c sounds under the mute and solo settings.
  std::uint32_t AudibleChannels() const;

  // The song last started: its timeline (measured at Play, before the lock is taken), and
  // what the status line shows of it now (read under the lock: a few numbers).
  const SongTimeline& Timeline() const { return m_timeline; }
  struct PlaybackPosition {
    bool playing = false;
    std::int64_t positionCall = 0;  // timer calls of the song played, counted from its beginning
    std::int32_t tempo = 100;
    // Where each driven channel's last note read begins, in the song's bytes (-1: none yet).
    std::array<std::int32_t, CMmlSequencer::kChannelCount> noteOffsets{};
    // When the timer's last call was made, and calls from it until a looped selection starts
    // over (-1: none loops).
    std::chrono::steady_clock::time_point lastCall;
    std::int64_t callsUntilWrap = -1;
  };
  PlaybackPosition ReadPlaybackPosition();
  // For a window that wakes only when what it shows can change; the caller holds the state lock.
  // Timer calls from now until a selection played in a loop starts over (kNoChangeDue when none
  // loops), and when the timer's last call was made.
  std::int64_t CallsUntilLoopWrap() const;
  std::chrono::steady_clock::time_point LastCallTime() const { return m_lastCallTime; }
  // Playback stops and m_song is emptied.
  void Clear(ControlTexts texts);
  // The first steps of closing: the texts taken, playback stopped.
  void StopForClose(ControlTexts texts);

  // Start-up, in order: the texts shown (still empty), the system menu and the icons, the clock,
  // the window timer, the sound device (on failure its message, then the window destroyed with
  // nothing written), the reference text with the settings and the song file read, the texts
  // shown. True after a complete start-up.
  bool OnInitDialog(DialogWindow& window);
  // Shutdown, once start-up completed: the questions (unsaved document, song file changed on
  // disk), the settings and the editor's song saved (a failure asked about), then playback
  // stopped, the texts shown, the window timer and the clock stopped. False when the user went
  // back to the window (everything as it was, still playing) or the window is already gone.
  bool DestroyWindow(DialogWindow& window);
  // True once DestroyWindow went through.
  bool WindowGone() const { return m_windowGone; }

  // The demonstration song into m_song.
  void SetDefaultSong();
  // Channel count, voices and panel lines from ".\Orvel.ini", then the song file into m_song.
  // Takes the state lock itself: the timer thread may already tick.
  void LoadSettings();
  // Channel count and voice entries back to ".\Orvel.ini", m_song to the song file. Returns
  // the files that could not be written (each left as it was), so that closing can say so
  // instead of losing the song without a word; empty when both were written.
  std::vector<SaveFailure> SaveSettings();
  // The same with song written to the song file instead of m_song (closing writes the editor's
  // text before it replaces m_song, so that going back can leave the playing song alone).
  std::vector<SaveFailure> SaveSettings(std::string_view song);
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

  // What the windows read of the state; they change it only through the members above.
  bool SettingsLoaded() const { return m_settingsLoaded; }
  const ByteString& Song() const { return m_song; }
  const ByteString& Reference() const { return m_reference; }
  const CMmlSequencer& Sequencer() const { return m_sequencer; }
  const CSoundManager& Sound() const { return m_sound; }
  // The clock's timer (0 while there is none) and the capabilities queried when it started.
  UINT ClockTimerId() const { return m_mmTimerId; }
  const TIMECAPS& TimeCaps() const { return m_timeCaps; }

 private:
  // Tests reach the members themselves, to set up a song or a voice without a window.
  friend struct DialogCoreTestAccess;

  UINT m_mmTimerId = 0;
  TIMECAPS m_timeCaps{};
  bool m_settingsLoaded = false;
  CSoundManager m_sound;
  CMmlSequencer m_sequencer;
  ByteString m_song;
  ByteString m_reference;

  // Stores texts; the replaced strings go back into texts, to be freed after the lock is let go.
  void SwapInTexts(ControlTexts& texts);

  // The start of a selection's stretch and its length in calls, while it plays in a loop.
  struct RegionLoop {
    bool active = false;
    std::int64_t startCall = 0;
    CMmlSequencer::Snapshot start;
    std::int64_t passCalls = 0;
    std::int64_t callsInPass = 0;
  };
  friend void CALLBACK TimerProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
  // The song from its beginning, then the region's start state put in place; under the lock.
  PlayRegionStart StartRegion(ControlTexts& texts, PlayRegionStart region);
  // The timer call's work, under the lock: the loop's wrap, slots of newly muted channels
  // stopped, then the tick (through the mute when one is set) and the flush.
  void RunTimerCall();
  void SetMuteBits(std::uint32_t muted, std::uint32_t soloed);

  // The timeline of the song about to start, measured on this thread before the lock is taken.
  void MeasureTimeline(const ByteString& song);

  RegionLoop m_regionLoop;          // guarded by the state lock
  SongTimeline m_timeline;          // UI thread only
  std::int64_t m_positionCall = 0;  // guarded by the state lock
  // When the timer's last call ran (playing or not, so its phase is known at Play); guarded by
  // the state lock.
  std::chrono::steady_clock::time_point m_lastCallTime = std::chrono::steady_clock::now();
  // Written on the UI thread under the state lock; read by the timer call under it, and by the
  // UI thread (their only writer) without it.
  std::uint32_t m_muted = 0;
  std::uint32_t m_soloed = 0;
  std::uint32_t m_audible = ~0u;
  std::uint32_t m_stopPending = 0;  // slots to stop at the next timer call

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
  bool m_windowGone = false;  // the shutdown steps have run
};

extern DialogCore* g_mainDialog;
void CALLBACK TimerProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                        DWORD_PTR reserved2);
