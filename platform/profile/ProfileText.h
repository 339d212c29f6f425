#pragma once
// The two encodings of a settings file: the program's code page 932 bytes, or UTF-16 LE after a
// byte-order mark, as Notepad saves "Unicode". A UTF-16 file is edited as UTF-8 text, so that
// every character in it, those code page 932 lacks included, is written back as it was; names
// and values cross to and from the caller's code page 932 at the calls.
#include <string>
#include <string_view>

bool IsUtf16File(std::string_view bytes);
// The file's units after the mark, as UTF-8; a lone surrogate gets the three bytes UTF-8 would
// give its code point, so that it is written back too. A last odd byte is dropped.
std::string Utf8FromUtf16File(std::string_view bytes);
// The mark and the text's units.
std::string Utf16FileFromUtf8(std::string_view text);

std::string Utf8FromCp932(std::string_view bytes);
std::string Cp932FromUtf8(std::string_view text);
