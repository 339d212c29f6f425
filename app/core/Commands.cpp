// The window's commands on the engine. The texts arrive converted; under the lock they are only
// swapped in, and the strings they replace are freed after it is let go (parameters outlive
// the guard).
#include <mutex>

#include "app/core/DialogCore.h"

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
