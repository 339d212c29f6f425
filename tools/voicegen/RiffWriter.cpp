/*
 * Appends everything to one growing byte vector. Opening a chunk reserves four zero bytes and
 * returns their offset; closing it measures from there and overwrites them. Nested chunks must be
 * closed innermost first, so that the outer size covers all they hold.
 */
#include "tools/voicegen/RiffWriter.h"

#include <stdexcept>

namespace voicegen {

void RiffWriter::Tag(std::string_view fourCharacters) {
  if (fourCharacters.size() != 4) throw std::invalid_argument("RIFF tags have four characters");
  for (char c : fourCharacters) m_bytes.push_back(static_cast<std::uint8_t>(c));
}

void RiffWriter::U16(std::uint16_t value) {
  m_bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void RiffWriter::U32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    m_bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

void RiffWriter::Bytes(std::span<const std::uint8_t> bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void RiffWriter::Samples(std::span<const std::int16_t> samples) {
  for (std::int16_t sample : samples) U16(static_cast<std::uint16_t>(sample));
}

void RiffWriter::Text(std::string_view text) {
  for (char c : text) m_bytes.push_back(static_cast<std::uint8_t>(c));
  m_bytes.push_back(0);
}

std::size_t RiffWriter::BeginChunk(std::string_view id, std::string_view listType) {
  Tag(id);
  const std::size_t mark = m_bytes.size();
  U32(0);
  if (!listType.empty()) Tag(listType);
  return mark;
}

void RiffWriter::EndChunk(std::size_t mark) {
  // The 4 leaves out the size field itself: a U32 followed by "Loop 1" and its NUL gives 11.
  const auto size = static_cast<std::uint32_t>(m_bytes.size() - mark - 4);
  for (int i = 0; i < 4; ++i)
    m_bytes[mark + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((size >> (8 * i)) & 0xFF);
  // Added after the size is stored, so 11 stays 11, but an enclosing chunk closed later counts the
  // pad.
  if (size % 2 != 0) m_bytes.push_back(0);
}

}  // namespace voicegen
