// The dialog's life without a window: construction, start-up and shutdown step by step for
// whichever window shows it, and the window's commands on the engine.
#include "app/core/DialogCore.h"

#include <mutex>

#include "app/core/DialogWindow.h"

// The members start in the state a timer call may already meet: the sequencer idle with its
// channels reset, the sound manager without buffers and with an empty queue.
DialogCore::DialogCore() = default;

DialogCore::~DialogCore() { StopClock(); }

bool DialogCore::InitSoundDevice(HWND window) {
  const std::lock_guard guard(StateLock());
  return m_sound.InitDevice(window);
}

bool DialogCore::OnInitDialog(DialogWindow& window) {
  // The controls get the members as they stand: the editor and the panel are still empty.
  window.ShowTexts();
  window.BuildSystemMenu();
  window.SetIcons();
  m_settingsLoaded = false;
  m_windowGone = false;
  g_mainDialog = this;
  StartClock();
  window.StartWindowTimer();
  if (!window.OpenSoundDevice()) {
    window.ShowDeviceFailure();
    // Nothing was read, so nothing is written: the settings are not marked loaded.
    DestroyWindow(window);
    return false;
  }
  BuildReferenceAndLoadSettings();
  m_settingsLoaded = true;
  window.ShowTexts();
  window.Started();
  return true;
}

bool DialogCore::DestroyWindow(DialogWindow& window) {
  if (m_windowGone) return false;
  // Every question comes before anything stops: going back leaves the music playing. After a
  // start-up that did not complete there is nothing to ask and nothing to save.
  if (m_settingsLoaded) {
    if (!window.AskAtClose()) return false;
    if (SongFileChangedOnDisk() && !AnswerChangedSongFile(window.AskChangedSong())) return false;
  }
  ControlTexts texts = window.TakeTexts();
  if (m_settingsLoaded) {
    // The song file gets the editor's text now, before the exchange puts it into m_song, so
    // that going back leaves the playing song's buffer alone.
    const std::vector<SaveFailure> failures =
        SaveSettings(texts.song ? texts.song->view() : m_song.view());
    // Going back leaves everything running, the song in the editor, to be copied out or saved
    // again once the disk or the folder allows it.
    if (!failures.empty() && !window.AskCloseWithoutSaving(failures)) return false;
  }
  // The editor's text in and the sequencer idle in one hold: no tick may read a song buffer
  // that the exchange has just replaced.
  StopForClose(std::move(texts));
  window.ShowTexts();
  window.Closing();
  window.KillWindowTimer();
  StopClock();
  m_windowGone = true;
  window.Destroyed();
  return true;
}

// The texts arrive converted; under the lock they are only swapped in, and the strings they
// replace are freed after it is let go (parameters outlive the guard).
void DialogCore::SwapInTexts(ControlTexts& texts) {
  if (texts.song) std::swap(m_song, *texts.song);
  if (texts.reference) std::swap(m_reference, *texts.reference);
}

void DialogCore::StoreTexts(ControlTexts texts) {
  const std::lock_guard guard(m_lock);
  SwapInTexts(texts);
}

void DialogCore::Play(ControlTexts texts) {
  {
    const std::lock_guard guard(m_lock);
    SwapInTexts(texts);
    // The channels point into m_song's buffer while the song plays.
    m_sequencer.StartSong(m_song.data());
    m_regionLoop.active = false;
    m_positionCall = 0;
  }
  // Once the song has started, so its first timer calls never wait for the measurement; m_song
  // is written on this thread only.
  MeasureTimeline(m_song);
}

void DialogCore::Stop() { m_sequencer.StopSong(); }

void DialogCore::Clear(ControlTexts texts) {
  ByteString emptied;
  const std::lock_guard guard(m_lock);
  SwapInTexts(texts);
  m_sequencer.StopSong();
  std::swap(m_song, emptied);
}

void DialogCore::StopForClose(ControlTexts texts) {
  const std::lock_guard guard(m_lock);
  SwapInTexts(texts);
  m_sequencer.StopSong();
}
