#pragma once
// The MML command letters, written once: the interpreter dispatches on CommandOfByte, and the
// checker asks the same table which bytes are commands. A new command goes here first.
#include <cstdint>

namespace orvel::sequencer {

enum class MmlCommand : uint8_t {
  None,  // no command: the byte is ignored
  Note,
  Rest,
  Octave,
  OctaveUp,
  OctaveDown,
  Key,
  Length,
  Staccato,
  Volume,
  Pan,
  Tempo,
  LoopStart,
  LoopEnd,
  EndOfText,  // ':' and NUL
};

// The command of an upper-cased byte (lower-case letters are upper-cased before they get here).
constexpr MmlCommand CommandOfByte(unsigned char byte) {
  switch (byte) {
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'A':
    case 'B':
      return MmlCommand::Note;
    case 'R':
      return MmlCommand::Rest;
    case 'O':
      return MmlCommand::Octave;
    case '<':
      return MmlCommand::OctaveUp;
    case '>':
      return MmlCommand::OctaveDown;
    case 'K':
      return MmlCommand::Key;
    case 'L':
      return MmlCommand::Length;
    case 'Q':
      return MmlCommand::Staccato;
    case 'V':
      return MmlCommand::Volume;
    case 'P':
      return MmlCommand::Pan;
    case 'T':
      return MmlCommand::Tempo;
    case '[':
      return MmlCommand::LoopStart;
    case ']':
      return MmlCommand::LoopEnd;
    case ':':
    case '\0':
      return MmlCommand::EndOfText;
    default:
      return MmlCommand::None;
  }
}

constexpr unsigned char UpperCaseByte(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// A byte, in either case, that the interpreter reads as a command of the song (the end of the
// channel's text is not one).
constexpr bool IsCommandByte(unsigned char byte) {
  const MmlCommand command = CommandOfByte(UpperCaseByte(byte));
  return command != MmlCommand::None && command != MmlCommand::EndOfText;
}

}  // namespace orvel::sequencer
