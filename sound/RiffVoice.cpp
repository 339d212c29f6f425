/*
 * Finds the samples in a RIFF WAVE image by offsets alone, copying nothing. The fixed marks are
 * checked first, then the declared chunk sizes lead from header to header until the data chunk
 * turns up.
 */
#include "sound/RiffVoice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFormatSizeOffset = 16;

bool HasMark(std::span<const BYTE> bytes, std::size_t offset, const char (&mark)[5]) {
  return std::memcmp(bytes.data() + offset, mark, 4) == 0;
}

DWORD ReadLittleEndian32(std::span<const BYTE> bytes, std::size_t offset) {
  return static_cast<DWORD>(bytes[offset]) | static_cast<DWORD>(bytes[offset + 1]) << 8 |
         static_cast<DWORD>(bytes[offset + 2]) << 16 | static_cast<DWORD>(bytes[offset + 3]) << 24;
}

}  // namespace

std::optional<RiffVoiceLayout> ParseRiffVoice(std::span<const BYTE> bytes) {
  // The length test must come first: 20 bytes cover all three marks and the format size at 16 to
  // 19.
  if (bytes.size() < RiffVoiceLayout::kFormatOffset || !HasMark(bytes, 0, "RIFF") ||
      !HasMark(bytes, 8, "WAVE") || !HasMark(bytes, 12, "fmt ")) {
    return std::nullopt;
  }
  // 64-bit offsets: a 32-bit size can never wrap the walk back into bytes already passed.
  std::uint64_t offset =
      std::uint64_t{RiffVoiceLayout::kFormatOffset} + ReadLittleEndian32(bytes, kFormatSizeOffset);
  while (offset + kChunkHeaderBytes <= bytes.size()) {
    const auto at = static_cast<std::size_t>(offset);
    const DWORD size = ReadLittleEndian32(bytes, at + 4);
    if (HasMark(bytes, at, "data")) {
      RiffVoiceLayout layout;
      layout.formatBytes = bytes.size() - RiffVoiceLayout::kFormatOffset;
      // With a 16-byte format chunk the data header sits at 36 and the samples at 44; in a
      // 1044-byte voice declaring 2000 bytes, dataBytes becomes 1000.
      layout.dataOffset = at + kChunkHeaderBytes;
      layout.declaredDataBytes = size;
      layout.dataBytes =
          static_cast<DWORD>(std::min<std::uint64_t>(size, bytes.size() - layout.dataOffset));
      return layout;
    }
    offset += kChunkHeaderBytes + size;
  }
  return std::nullopt;
}
