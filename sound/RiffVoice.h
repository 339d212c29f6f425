#pragma once
// Where the format description and the samples lie in the bytes of a RIFF WAVE voice.
#include <cstddef>
#include <optional>
#include <span>

#include "platform/win32/WinTypes.h"

struct RiffVoiceLayout {
  static constexpr std::size_t kFormatOffset = 20;  // the format chunk body, right after its header
  std::size_t formatBytes = 0;  // bytes present from kFormatOffset to the end of the voice
  std::size_t dataOffset = 0;   // first byte of the data chunk body
  DWORD declaredDataBytes = 0;  // the data chunk's own size field
  DWORD dataBytes = 0;  // what the buffer gets: the declared size, cut at the end of the bytes
};

// Checks the "RIFF", "WAVE" and "fmt " marks and walks the chunks after the format chunk to the
// first "data" chunk, stepping 8 + size bytes each time (no pad byte). Nothing outside bytes is
// read. Empty when the marks are wrong or no data chunk header lies wholly within the bytes.
std::optional<RiffVoiceLayout> ParseRiffVoice(std::span<const BYTE> bytes);
