/*
 * Plays the part of a sound device by handing out memory-backed buffers and logging the calls made
 * on them. CreateSoundBuffer copies the description and the lock style into a new buffer, and that
 * style later decides which memory regions Lock returns. Unlock logs its pointers as offsets into
 * that memory, so tests can compare them as text.
 */
#include "tests/sound/FakeDirectSound.h"

#include <algorithm>

// The offset and flags are only logged; the regions depend on the byte count and lock style alone.
// With 19 bytes and splitAt 7, split returns 7 bytes at offset 12, then 12 at offset 0, so splitAt
// must not exceed the byte count. Oversized returns 27 bytes, then 8, filling the 35 bytes of
// memory exactly.
HRESULT FakeBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
                         DWORD* bytes2, DWORD flags) {
  m_log.Add(m_tag + ".Lock " + std::to_string(offset) + " " + std::to_string(bytes) + " " +
            std::to_string(flags));
  *part1 = *part2 = nullptr;
  *bytes1 = *bytes2 = 0;
  switch (lockStyle) {
    case LockStyle::fail:
      return DSERR_INVALIDCALL;
    case LockStyle::whole:
      *part1 = memory.data();
      *bytes1 = bytes;
      return DS_OK;
    case LockStyle::split:
      *part1 = memory.data() + (bytes - splitAt);
      *bytes1 = splitAt;
      *part2 = memory.data();
      *bytes2 = bytes - splitAt;
      return DS_OK;
    case LockStyle::oversized:
      *part1 = memory.data();
      *bytes1 = bytes + kSlack / 2;
      *part2 = memory.data() + bytes + kSlack / 2;
      *bytes2 = kSlack / 2;
      return DS_OK;
  }
  return DSERR_GENERIC;
}

HRESULT FakeBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
  auto offsetOf = [this](LPVOID part) {
    return part == nullptr ? std::string("null")
                           : std::to_string(static_cast<BYTE*>(part) - memory.data());
  };
  m_log.Add(m_tag + ".Unlock " + offsetOf(part1) + " " + std::to_string(bytes1) + " " +
            offsetOf(part2) + " " + std::to_string(bytes2));
  return DS_OK;
}

HRESULT FakeDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      FakeOuter outer) {
  const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
  m_log.Add(std::string("CreateSoundBuffer ") + (primary ? "primary" : "secondary") +
            (outer != nullptr ? " outer" : ""));
  const HRESULT result = primary ? primaryResult : secondaryResult;
  if (result != DS_OK) {
    if (scribbleOnFailure) {
      *buffer = reinterpret_cast<IDirectSoundBuffer*>(static_cast<std::uintptr_t>(0xDEAD));
    }
    return result;
  }
  // Copies a whole WAVEFORMATEX, as a device reading the description would.
  std::vector<BYTE> format;
  // The caller must provide sizeof(WAVEFORMATEX) readable bytes, even for a shorter format.
  if (desc->lpwfxFormat != nullptr) {
    const auto* bytes = reinterpret_cast<const BYTE*>(desc->lpwfxFormat);
    format.assign(bytes, bytes + sizeof(WAVEFORMATEX));
  }
  // Tags follow creation order, so the primary buffer is b0 and the first voice b1; a refused
  // request uses no number.
  const std::string tag = "b" + std::to_string(buffers.size());
  buffers.push_back(std::make_unique<FakeBuffer>(m_log, tag, *desc, std::move(format)));
  buffers.back()->lockStyle = nextLockStyle;
  buffers.back()->splitAt = nextSplitAt;
  *buffer = buffers.back().get();
  return DS_OK;
}
