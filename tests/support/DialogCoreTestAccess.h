#pragma once
// The dialog core's members for tests that set up a song, a voice or the clock by hand, as no
// window can: the windows themselves only read them through the core's accessors.
#include "app/core/DialogCore.h"

struct DialogCoreTestAccess {
  static ByteString& Song(DialogCore& core) { return core.m_song; }
  static CMmlSequencer& Sequencer(DialogCore& core) { return core.m_sequencer; }
  static CSoundManager& Sound(DialogCore& core) { return core.m_sound; }
  static UINT& ClockTimerId(DialogCore& core) { return core.m_mmTimerId; }
};
