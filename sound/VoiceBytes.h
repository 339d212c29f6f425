#pragma once
// The bytes of a named voice: a "WAVE" resource of the program used in place, or else a file read
// whole into a fixed memory block that this object frees.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dsound/DirectSound.h"
#include "platform/win32/WinTypes.h"

// The largest voice file that is read: the largest buffer the device accepts, with room for the
// RIFF and format headers and the small chunks (LIST, cue, smpl) voice editors add. Anything
// larger could not become a buffer, so it is refused from its size alone rather than read whole.
inline constexpr std::uint64_t kVoiceHeaderRoom = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxVoiceFileBytes = std::uint64_t{DSBSIZE_MAX} + kVoiceHeaderRoom;

class VoiceBytes {
 public:
  VoiceBytes() = default;
  ~VoiceBytes();
  VoiceBytes(const VoiceBytes&) = delete;
  VoiceBytes& operator=(const VoiceBytes&) = delete;

  // Resource first, then the file of that name. False when neither can be had or read, or the
  // file is larger than kMaxVoiceFileBytes.
  bool Find(LPCSTR name);
  std::span<const BYTE> Bytes() const { return {m_data, m_size}; }

 private:
  bool FindAmongResources(LPCSTR name);
  bool ReadFileWhole(LPCSTR name);

  const BYTE* m_data = nullptr;
  std::size_t m_size = 0;
  HGLOBAL m_block = nullptr;
};
