#pragma once
// Code page 932 (Windows Japanese) to UTF-16 and back, as the window shows the program's texts.
// "～" is U+FF5E (0x81 0x60). A byte that is not valid code page 932 decodes to the lone surrogate
// U+DC00 + byte and encodes back to that byte, so any byte string survives a round trip. Of two
// codes for one character (the NEC and IBM duplicates), the one Windows writes decodes to the
// character and the other to escaped bytes. Nine characters the code page lacks are written as a
// look-alike, as the Windows converter does by default: ¥ as '\' (0x5C), ‾ as '~' (0x7E), ¢ £ ¬
// as their full-width forms, — ‖ − 〜 as ― ∥ － ～; they read back as the look-alike. Any other
// character the code page cannot hold encodes to '?'. On Windows the characters are the system's
// MultiByteToWideChar and WideCharToMultiByte for code page 932 (CodePage932_win32.cpp), with the
// same escapes for the bytes it would not write back as they were.
#include <cstddef>
#include <string>
#include <string_view>

// Starts making the conversion tables on a thread of their own, for a program that will convert
// soon and has other work meanwhile; the first conversion waits for them. Needless otherwise.
void PrepareCp932Tables();
std::u16string DecodeCp932(std::string_view bytes);
// How many bytes, 1 or 2, the character DecodeCp932 makes of bytes[at] takes: 2 only for a lead
// byte whose pair is a character of the code page. at must be inside bytes.
std::size_t Cp932CharacterLength(std::string_view bytes, std::size_t at);
std::string EncodeCp932(std::u16string_view text);
