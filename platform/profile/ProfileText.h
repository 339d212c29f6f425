#pragma once
// The encodings of a settings file: the program's code page 932 bytes, or, after a byte-order
// mark, UTF-16 LE (as Notepad saves "Unicode"), UTF-16 BE or UTF-8. A file with a mark is edited
// as UTF-8 text, so that every character in it, those code page 932 lacks included, is written
// back as it was, in the file's own encoding; names and values cross to and from the caller's
// code page 932 at the calls.
#include <string>
#include <string_view>

enum class ProfileEncoding { Cp932, Utf8, Utf16Le, Utf16Be };

ProfileEncoding EncodingOf(std::string_view bytes);
// The file's text after its mark: as it is for code page 932, else as UTF-8. A lone surrogate
// gets the three bytes UTF-8 would give its code point, so that it is written back too; a last
// odd byte of UTF-16 is dropped.
std::string TextOfFile(std::string_view bytes, ProfileEncoding encoding);
// The mark and the text in the encoding.
std::string FileOfText(std::string_view text, ProfileEncoding encoding);

std::string Utf8FromCp932(std::string_view bytes);
std::string Cp932FromUtf8(std::string_view text);
