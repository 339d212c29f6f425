// The request queue: starts gathered during a tick and performed together right after it.
#include "sound/SoundManager.h"

// Takes the first free entry, or in a full queue competes for the one ReplacementCandidate picks.
// The parameters live in the slot's record, not in the entry, so a slot queued twice starts both
// times with the latest values.
void CSoundManager::RequestPlay(std::int32_t slot, std::int32_t volume, std::int32_t pan,
                                std::int32_t rate) {
  if (m_slotBuffers[slot] == nullptr) {
    return;
  }
  SoundSlot& record = m_slots[slot];
  for (std::int32_t i = 0; i < m_queueCapacity; ++i) {
    if (m_queue[i] == kEmptyEntry) {
      m_queue[i] = slot;
      record.volume = volume;
      record.pan = pan;
      record.rate = rate;
      return;
    }
  }
  const std::int32_t candidate = ReplacementCandidate();
  // A tie goes to the new request: priority 3 displaces a queued 3, while 2 is refused before its
  // record is touched.
  if (record.priority < m_slots[m_queue[candidate]].priority) {
    return;
  }
  m_queue[candidate] = slot;
  record.volume = volume;
  record.pan = pan;
  record.rate = rate;
}

// The last entry (highest index) among those whose slots have the lowest priority.
std::int32_t CSoundManager::ReplacementCandidate() const {
  std::int32_t candidate = 0;
  for (std::int32_t i = 0; i < m_queueCapacity; ++i) {
    // Needs a full queue, as kEmptyEntry would index m_slots at -1. Priorities 5, 2, 7, 2 move the
    // candidate from 0 to 1 to 3.
    if (m_slots[m_queue[i]].priority <= m_slots[m_queue[candidate]].priority) {
      candidate = i;
    }
  }
  return candidate;
}

namespace {

bool IsPlaying(IDirectSoundBuffer& buffer) {
  DWORD status = 0;
  // A status query that fails counts as not playing.
  return buffer.GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING) != 0;
}

}  // namespace

void CSoundManager::FlushRequests() {
  for (std::int32_t i = 0; i < m_queueCapacity; ++i) {
    const std::int32_t slot = m_queue[i];
    if (slot == kEmptyEntry) {
      continue;
    }
    // The buffer may have been released since the request was queued; the entry is cleared either
    // way.
    if (IDirectSoundBuffer* buffer = m_slotBuffers[slot]; buffer != nullptr) {
      const SoundSlot& record = m_slots[slot];
      if (IsPlaying(*buffer)) {
        buffer->Stop();
      }
      buffer->SetVolume(record.volume);
      buffer->SetPan(record.pan);
      buffer->SetFrequency(static_cast<DWORD>(record.rate));
      // Stop keeps the play position, so a restart has to rewind.
      buffer->SetCurrentPosition(0);
      buffer->Play(0, 0, record.loop != 0 ? DSBPLAY_LOOPING : 0);
    }
    m_queue[i] = kEmptyEntry;
  }
}

void CSoundManager::StopSlot(std::int32_t slot) {
  if (IDirectSoundBuffer* buffer = m_slotBuffers[slot]; buffer != nullptr && IsPlaying(*buffer)) {
    buffer->Stop();
  }
}
