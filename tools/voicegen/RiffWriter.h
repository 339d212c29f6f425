#pragma once
// Builds RIFF files in memory: little-endian fields, chunks whose sizes are filled in when they
// are closed, and the pad byte that keeps every chunk on an even offset.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace voicegen {

class RiffWriter {
 public:
  void Tag(std::string_view fourCharacters);
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void Bytes(std::span<const std::uint8_t> bytes);
  void Samples(std::span<const std::int16_t> samples);
  // The text and its terminating NUL.
  void Text(std::string_view text);

  // Opens a chunk (a list when listType is given) and returns its mark for EndChunk.
  std::size_t BeginChunk(std::string_view id, std::string_view listType = {});
  // Fills in the size (without the pad byte) and pads to an even length.
  void EndChunk(std::size_t mark);

  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& Result() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace voicegen
