#pragma once
// Byte-level access to a channel's text. Every read goes through Peek, which answers NUL at and
// past the channel's length: the byte there is the channel's ':' or the song's NUL, both of which
// end the channel alike, so reading can never pass the end of the song text.
#include <cstdint>

#include "sequencer/MmlSequencer.h"

namespace orvel::sequencer {

inline unsigned char Peek(const MmlChannel& channel) {
  if (channel.text == nullptr || channel.position < 0 || channel.position >= channel.length)
    return 0;
  return static_cast<unsigned char>(channel.text[channel.position]);
}

constexpr bool IsBlank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

constexpr bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Lead bytes of code page 932 as the interpreter sees them (0x80 and 0xFD..0xFF included).
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0;
}

inline void SkipBlanks(MmlChannel& channel) {
  while (IsBlank(Peek(channel))) ++channel.position;
}

// Consumes the byte if it is the given one.
inline bool Accept(MmlChannel& channel, unsigned char byte) {
  if (Peek(channel) != byte) return false;
  ++channel.position;
  return true;
}

// Reads the digits at the position; a value too large for 32 bits stays at the largest one.
inline int32_t ReadDigits(MmlChannel& channel) {
  int64_t value = 0;
  for (unsigned char byte = Peek(channel); IsDigit(byte); byte = Peek(channel)) {
    value = value * 10 + (byte - '0');
    if (value > INT32_MAX) value = INT32_MAX;
    ++channel.position;
  }
  return static_cast<int32_t>(value);
}

}  // namespace orvel::sequencer
