#pragma once
// The two languages of the message catalogues in res/, and how a catalogue's text takes its
// values.
#include <cstddef>
#include <string>
#include <string_view>

// English for terminals; Japanese (code page 932 bytes) for the window and Japanese locales.
enum class MessageLanguage { English, Japanese };

namespace res {

// text with %1 to %9 replaced by args in order ('%' is never a trail byte of code page 932, so
// the scan is safe on the double-byte texts).
template <typename Args>
std::string FillMessage(std::string_view text, const Args& args) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto which = static_cast<std::size_t>(text[i + 1] - '1');
      if (which < args.size()) out += *(args.begin() + static_cast<std::ptrdiff_t>(which));
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace res
