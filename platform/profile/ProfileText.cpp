#include "platform/profile/ProfileText.h"

#include <cstdint>

#include "platform/codepage/CodePage932.h"

namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Utf8FromUnits(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    }
    AppendUtf8(out, code);
  }
  return out;
}

// The inverse of Utf8FromUnits. Bytes that are no UTF-8 (they come only from a caller's name or
// value, never from a file) become U+FFFD.
std::u16string UnitsFromUtf8(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    std::uint32_t code = length == 1   ? lead
                         : length == 2 ? lead & 0x1Fu
                         : length == 3 ? lead & 0x0Fu
                                       : lead & 0x07u;
    bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3Fu);
    }
    if (!whole) {
      units.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
    i += static_cast<std::size_t>(length);
  }
  return units;
}

std::string_view MarkOf(ProfileEncoding encoding) {
  switch (encoding) {
    case ProfileEncoding::Utf8:
      return "\xEF\xBB\xBF";
    case ProfileEncoding::Utf16Le:
      return "\xFF\xFE";
    case ProfileEncoding::Utf16Be:
      return "\xFE\xFF";
    case ProfileEncoding::Cp932:
      break;
  }
  return {};
}

}  // namespace

ProfileEncoding EncodingOf(std::string_view bytes) {
  for (const ProfileEncoding encoding :
       {ProfileEncoding::Utf8, ProfileEncoding::Utf16Le, ProfileEncoding::Utf16Be})
    if (bytes.starts_with(MarkOf(encoding))) return encoding;
  return ProfileEncoding::Cp932;
}

std::string TextOfFile(std::string_view bytes, ProfileEncoding encoding) {
  bytes.remove_prefix(MarkOf(encoding).size());
  if (encoding == ProfileEncoding::Cp932 || encoding == ProfileEncoding::Utf8)
    return std::string(bytes);
  const bool little = encoding == ProfileEncoding::Utf16Le;
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
  }
  return Utf8FromUnits(units);
}

std::string FileOfText(std::string_view text, ProfileEncoding encoding) {
  std::string bytes(MarkOf(encoding));
  if (encoding == ProfileEncoding::Cp932 || encoding == ProfileEncoding::Utf8)
    return bytes.append(text);
  const bool little = encoding == ProfileEncoding::Utf16Le;
  const std::u16string units = UnitsFromUtf8(text);
  bytes.reserve(bytes.size() + units.size() * 2);
  for (const char16_t unit : units) {
    const auto low = static_cast<char>(unit & 0xFF);
    const auto high = static_cast<char>(unit >> 8);
    bytes.push_back(little ? low : high);
    bytes.push_back(little ? high : low);
  }
  return bytes;
}

std::string Utf8FromCp932(std::string_view bytes) { return Utf8FromUnits(DecodeCp932(bytes)); }

std::string Cp932FromUtf8(std::string_view text) { return EncodeCp932(UnitsFromUtf8(text)); }
