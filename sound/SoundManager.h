#pragma once
// The sound output: one device, 1024 voice slots each holding a voice in a static buffer, and a
// 16-entry queue of slot starts that the timer callback performs after every sequencer tick.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/dsound/DirectSound.h"

// What the next start of a slot uses, and how the slot was loaded.
struct SoundSlot {
  std::string name;           // the voice name of the last successful load
  std::int32_t volume = 0;    // hundredths of a dB, 0 full, -10000 silence
  std::int32_t pan = 0;       // hundredths of a dB, negative left, positive right
  std::int32_t rate = 0;      // samples per second
  std::uint8_t loop = 0;      // non-zero: the voice loops when started
  std::int32_t priority = 0;  // the higher value wins a place in a full queue
};

// A voice read and put into a buffer of its own but not yet into a slot: the slow half of a
// load (finding and reading the bytes, creating and filling the buffer), which touches nothing
// a timer call reads and so needs no lock. Releases its buffer unless a slot takes it.
class PreparedVoice {
 public:
  PreparedVoice() = default;
  PreparedVoice(PreparedVoice&& other) noexcept
      : m_buffer(std::exchange(other.m_buffer, nullptr)), m_name(std::move(other.m_name)) {}
  PreparedVoice& operator=(PreparedVoice&& other) noexcept {
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_name, other.m_name);
    return *this;
  }
  ~PreparedVoice() {
    if (m_buffer != nullptr) m_buffer->Release();
  }
  bool Ready() const { return m_buffer != nullptr; }

 private:
  friend class CSoundManager;
  IDirectSoundBuffer* m_buffer = nullptr;
  std::string m_name;
};

class CSoundManager {
 public:
  static constexpr std::int32_t kSlotCount = 1024;
  static constexpr std::int32_t kQueueSize = 16;
  static constexpr std::int32_t kEmptyEntry = -1;

  CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;
  // Nothing is released while the manager lives (a slot buffer only gives way to a new voice);
  // the buffers and the device go with the manager itself, at the very end of the program.
  ~CSoundManager();

  // Opens the default device, binds it to the window and creates the primary buffer.
  bool InitDevice(HWND window);
  // Loads the voice called name (a "WAVE" resource, else a file) into the slot. True when the slot
  // then holds it; false otherwise, and then the slot has no buffer (unless there is no device).
  bool LoadVoice(std::int32_t slot, std::string name, std::int32_t priority, std::uint8_t loop);
  // The two halves of LoadVoice, for a caller that must not hold up the timer while voices load:
  // prepare without the state lock, install under it. InstallVoice puts the voice into the slot
  // (the slot's old buffer released first) and gives what LoadVoice would have given: false,
  // and the slot without a buffer, for a voice that could not be prepared.
  PreparedVoice PrepareVoice(std::string name);
  bool InstallVoice(std::int32_t slot, PreparedVoice voice, std::int32_t priority,
                    std::uint8_t loop);

  // Queues a start of the slot with these parameters; ignored for a slot without a buffer.
  void RequestPlay(std::int32_t slot, std::int32_t volume, std::int32_t pan, std::int32_t rate);
  // Performs every queued start in queue order and empties the queue.
  void FlushRequests();
  // Stops the slot at once if it is playing; the queue is left alone.
  void StopSlot(std::int32_t slot);

  // Read-only views for tests and tools.
  IDirectSoundBuffer* SlotBuffer(std::int32_t slot) const { return m_slotBuffers[slot]; }
  const SoundSlot& Slot(std::int32_t slot) const { return m_slots[slot]; }
  std::int32_t QueueEntry(std::int32_t index) const { return m_queue[index]; }
  std::int32_t QueueCapacity() const { return m_queueCapacity; }
  bool HasDevice() const { return m_device != nullptr; }

 private:
  void ReleaseSlotBuffer(std::int32_t slot);
  // A new static buffer holding the samples, or null.
  IDirectSoundBuffer* CreateAndFillBuffer(const WAVEFORMATEX* format, const BYTE* samples,
                                          DWORD bytes);
  std::int32_t ReplacementCandidate() const;

  IDirectSound* m_device = nullptr;
  DSBUFFERDESC m_bufferDesc{};
  IDirectSoundBuffer* m_primaryBuffer = nullptr;
  std::array<IDirectSoundBuffer*, kSlotCount> m_slotBuffers{};
  std::array<SoundSlot, kSlotCount> m_slots{};
  std::int32_t m_queueCapacity = kQueueSize;
  std::array<std::int32_t, kQueueSize> m_queue{};
};
