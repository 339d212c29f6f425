#pragma once
// Test helpers: read a committed voice file, walk its RIFF chunks, take its 16-bit samples.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voicetest {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string VoicePath(std::string_view name) {
  return std::string(ORVEL_SOURCE_DIR) + "/res/" + std::string(name) + ".wav";
}

inline std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::string TagAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}

struct Chunk {
  std::string id;
  std::size_t offset;  // of the body
  std::uint32_t size;
};

// The chunks of a RIFF body (or of a LIST's body) between begin and end, with word padding.
inline std::vector<Chunk> Chunks(std::span<const std::uint8_t> bytes, std::size_t begin,
                                 std::size_t end) {
  std::vector<Chunk> chunks;
  std::size_t at = begin;
  while (at + 8 <= end) {
    Chunk chunk{TagAt(bytes, at), at + 8, U32At(bytes, at + 4)};
    if (chunk.offset + chunk.size > end) break;
    chunks.push_back(chunk);
    at = chunk.offset + chunk.size + (chunk.size & 1);
  }
  return chunks;
}

// The samples of the data chunk, which both voices hold at offset 36.
inline std::vector<std::int16_t> Samples(std::span<const std::uint8_t> bytes) {
  const std::uint32_t size = U32At(bytes, 40);
  std::vector<std::int16_t> samples(size / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);  // little-endian host
  return samples;
}

}  // namespace voicetest
