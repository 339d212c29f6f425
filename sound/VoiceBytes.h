#pragma once
// The bytes of a named voice: a "WAVE" resource of the program used in place, or else a file read
// whole into a fixed memory block that this object frees.
#include <cstddef>
#include <span>

#include "platform/win32/WinTypes.h"

class VoiceBytes {
 public:
  VoiceBytes() = default;
  ~VoiceBytes();
  VoiceBytes(const VoiceBytes&) = delete;
  VoiceBytes& operator=(const VoiceBytes&) = delete;

  // Resource first, then the file of that name. False when neither can be had or read.
  bool Find(LPCSTR name);
  std::span<const BYTE> Bytes() const { return {m_data, m_size}; }

 private:
  bool FindAmongResources(LPCSTR name);
  bool ReadFileWhole(LPCSTR name);

  const BYTE* m_data = nullptr;
  std::size_t m_size = 0;
  HGLOBAL m_block = nullptr;
};
