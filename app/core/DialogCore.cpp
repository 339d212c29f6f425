#include "app/core/DialogCore.h"

// The members start in the state a timer call may already meet: the sequencer idle with its
// channels reset, the sound manager without buffers and with an empty queue.
DialogCore::DialogCore() = default;

DialogCore::~DialogCore() { StopClock(); }

bool DialogCore::InitSoundDevice(HWND window) {
  const std::lock_guard guard(StateLock());
  return m_sound.InitDevice(window);
}
