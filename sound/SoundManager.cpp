#include "sound/SoundManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sound/RiffVoice.h"
#include "sound/VoiceBytes.h"

namespace {

constexpr DWORD kSlotBufferFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                   DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

}  // namespace

CSoundManager::CSoundManager() { m_queue.fill(kEmptyEntry); }

CSoundManager::~CSoundManager() {
  for (IDirectSoundBuffer* buffer : m_slotBuffers) {
    if (buffer != nullptr) {
      buffer->Release();
    }
  }
  if (m_primaryBuffer != nullptr) {
    m_primaryBuffer->Release();
  }
  if (m_device != nullptr) {
    m_device->Release();
  }
}

bool CSoundManager::InitDevice(HWND window) {
  // Runs once on a fresh manager: nothing held yet, so nothing is released.
  m_device = nullptr;
  m_primaryBuffer = nullptr;
  for (std::int32_t slot = 0; slot < kSlotCount; ++slot) {
    m_slots[slot] = SoundSlot{};
    m_slotBuffers[slot] = nullptr;
  }
  m_queue.fill(kEmptyEntry);

  if (DirectSoundCreate(nullptr, &m_device, nullptr) != DS_OK) {
    m_device = nullptr;
    return false;
  }
  if (m_device->SetCooperativeLevel(window, DSSCL_NORMAL) != 0) {
    return false;
  }
  m_bufferDesc = DSBUFFERDESC{};
  m_bufferDesc.dwSize = DSBUFFERDESC_SIZE;
  m_bufferDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  m_bufferDesc.dwBufferBytes = 0;
  m_bufferDesc.dwReserved = 0;
  m_bufferDesc.lpwfxFormat = nullptr;
  m_bufferDesc.guid3DAlgorithm = GUID_NULL;
  if (m_device->CreateSoundBuffer(&m_bufferDesc, &m_primaryBuffer, nullptr) != 0) {
    m_primaryBuffer = nullptr;
    return false;
  }
  return true;
}

bool CSoundManager::LoadVoice(std::int32_t slot, std::string name, std::int32_t priority,
                              std::uint8_t loop) {
  if (m_device == nullptr) {
    return false;
  }
  // The old voice goes before the new one is read, so the two are never held at once.
  ReleaseSlotBuffer(slot);
  return InstallVoice(slot, PrepareVoice(std::move(name)), priority, loop);
}

PreparedVoice CSoundManager::PrepareVoice(std::string name) {
  PreparedVoice prepared;
  if (m_device == nullptr) {
    return prepared;
  }
  VoiceBytes voice;
  if (!voice.Find(name.c_str())) {
    return prepared;
  }
  const std::span<const BYTE> bytes = voice.Bytes();
  const std::optional<RiffVoiceLayout> layout = ParseRiffVoice(bytes);
  if (!layout) {
    return prepared;
  }
  // The device reads a whole WAVEFORMATEX; a format chunk squeezed against the end of a tiny voice
  // is handed over padded with zeros so that nothing past the bytes is read.
  WAVEFORMATEX paddedFormat{};
  const WAVEFORMATEX* format =
      reinterpret_cast<const WAVEFORMATEX*>(bytes.data() + RiffVoiceLayout::kFormatOffset);
  if (layout->formatBytes < sizeof(WAVEFORMATEX)) {
    std::memcpy(&paddedFormat, format, layout->formatBytes);
    format = &paddedFormat;
  }
  // A voice cut short (a truncated file) keeps the whole sample frames that are present.
  DWORD dataBytes = layout->dataBytes;
  if (dataBytes < layout->declaredDataBytes && format->nBlockAlign > 1) {
    dataBytes -= dataBytes % format->nBlockAlign;
  }
  prepared.m_buffer = CreateAndFillBuffer(format, bytes.data() + layout->dataOffset, dataBytes);
  if (prepared.m_buffer != nullptr) prepared.m_name = std::move(name);
  return prepared;
}

bool CSoundManager::InstallVoice(std::int32_t slot, PreparedVoice voice, std::int32_t priority,
                                 std::uint8_t loop) {
  if (m_device == nullptr) {
    return false;
  }
  ReleaseSlotBuffer(slot);
  // A failure leaves the slot without a buffer and its record as it was.
  if (!voice.Ready()) {
    return false;
  }
  m_slotBuffers[slot] = std::exchange(voice.m_buffer, nullptr);
  SoundSlot& record = m_slots[slot];
  record.name = std::move(voice.m_name);
  record.volume = 0;
  record.pan = 0;
  record.rate = 0;
  record.loop = loop;
  record.priority = priority;
  return true;
}

void CSoundManager::ReleaseSlotBuffer(std::int32_t slot) {
  if (m_slotBuffers[slot] != nullptr) {
    m_slotBuffers[slot]->Release();
    m_slotBuffers[slot] = nullptr;
  }
}

IDirectSoundBuffer* CSoundManager::CreateAndFillBuffer(const WAVEFORMATEX* format,
                                                       const BYTE* samples, DWORD bytes) {
  m_bufferDesc = DSBUFFERDESC{};
  m_bufferDesc.dwSize = DSBUFFERDESC_SIZE;
  m_bufferDesc.dwFlags = kSlotBufferFlags;
  m_bufferDesc.dwBufferBytes = bytes;
  m_bufferDesc.dwReserved = 0;
  // The system's record holds the format through a pointer to non-const; the device only reads it.
  m_bufferDesc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  m_bufferDesc.guid3DAlgorithm = GUID_NULL;
  IDirectSoundBuffer* buffer = nullptr;
  const HRESULT created = m_device->CreateSoundBuffer(&m_bufferDesc, &buffer, nullptr);
  m_bufferDesc.lpwfxFormat = nullptr;  // the voice bytes go away when the load returns
  if (created != 0) {
    return nullptr;
  }

  LPVOID part1 = nullptr;
  LPVOID part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  if (buffer->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK) {
    // A buffer that could not be filled does not hold the voice: the load fails.
    buffer->Release();
    return nullptr;
  }
  // Never more than the lock gave, nor more than the samples hold.
  const DWORD copied1 = part1 != nullptr ? std::min(bytes1, bytes) : 0;
  if (copied1 != 0) {
    std::memcpy(part1, samples, copied1);
  }
  if (part2 != nullptr && bytes2 != 0) {
    const DWORD copied2 = std::min(bytes2, bytes - copied1);
    if (copied2 != 0) {
      std::memcpy(part2, samples + copied1, copied2);
    }
  }
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return buffer;
}
