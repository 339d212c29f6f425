// UTF-8 and the system's wide (UTF-16) text, both ways: the program keeps names and messages in
// UTF-8 and hands them to the wide calls, so any character reaches the system unchanged. Windows
// only.
#pragma once

#include <string>
#include <string_view>

// Invalid UTF-8 becomes U+FFFD, as the system converts it.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
