#include "platform/profile/Profile.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ReplaceFile.h"
#include "platform/files/Win32File.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/ProfileFile.h"
#include "platform/profile/ProfileText.h"
#include "platform/win32/LastError.h"

namespace {

// As the system's integer parser reads it: leading control characters and spaces, an optional
// sign, then "0x", "0o" or "0b" (lower case only) for base 16, 8 or 2, else base 10, then the
// digits of that base; the rest is ignored. The digits accumulate modulo 2^32 and a minus sign
// negates modulo 2^32, so overflow wraps as in 32-bit arithmetic.
UINT ParseProfileInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  UINT base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    const char prefix = text[i + 1];
    base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const UINT digit = c >= '0' && c <= '9'   ? static_cast<UINT>(c - '0')
                       : c >= 'a' && c <= 'z' ? static_cast<UINT>(c - 'a' + 10)
                       : c >= 'A' && c <= 'Z' ? static_cast<UINT>(c - 'A' + 10)
                                              : base;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

// A settings file as it is edited: code page 932 bytes as they are, or a file with a byte-order
// mark as UTF-8, and the file's encoding kept for writing it back (never a file in two
// encodings).
class LoadedProfile {
 public:
  explicit LoadedProfile(const std::string& bytes)
      : m_encoding(EncodingOf(bytes)),
        m_document(TextOfFile(bytes, m_encoding), m_encoding == ProfileEncoding::Cp932
                                                      ? IniDocument::Text::Cp932
                                                      : IniDocument::Text::Utf8) {}

  // A name or value of the caller's (code page 932) in the document's text, and back.
  std::string In(std::string_view text) const {
    return m_encoding == ProfileEncoding::Cp932 ? std::string(text) : Utf8FromCp932(text);
  }
  std::string Out(std::string_view text) const {
    return m_encoding == ProfileEncoding::Cp932 ? std::string(text) : Cp932FromUtf8(text);
  }
  std::string FileBytes() const { return FileOfText(m_document.Bytes(), m_encoding); }

  IniDocument& Document() { return m_document; }

 private:
  ProfileEncoding m_encoding;
  IniDocument m_document;
};

// Copies at most size - 1 characters and a NUL.
DWORD CopyOut(std::string_view text, LPSTR out, DWORD size) {
  const std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return static_cast<DWORD>(count);
}

// Names each followed by a NUL, and one more NUL at the end. When they do not fit, the list is
// cut to size - 2 characters, two NULs follow, and the result is size - 2.
DWORD CopyNameList(const LoadedProfile& profile, const std::vector<std::string_view>& names,
                   LPSTR out, DWORD size) {
  std::string list;
  for (std::string_view name : names) list.append(profile.Out(name)).push_back('\0');
  if (list.size() + 1 <= size) {
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, list.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

// A section or key name as the caller passed it, without the blanks that names read from the
// file lose too, so " STATUS" names [STATUS] and is never written as [ STATUS].
std::string_view Name(LPCSTR name) {
  std::string_view text = name;
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view DefaultText(LPCSTR defaultValue) {
  std::string_view text = defaultValue != nullptr ? defaultValue : "";
  // Trailing blanks of a default are dropped, as the Windows function does.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  const auto fallback = static_cast<UINT>(defaultValue);
  if (section == nullptr || key == nullptr || file == nullptr) return fallback;
  const ProfileFileContent content = ReadProfileFile(NativePath(file));
  if (content.state != ProfileFileContent::State::Read) return fallback;
  LoadedProfile profile(content.bytes);
  const auto value = profile.Document().Value(profile.In(Name(section)), profile.In(Name(key)));
  // An entry with an empty value reads as absent.
  if (!value || value->empty()) return fallback;
  return ParseProfileInt(profile.Out(*value));
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR file) {
  if (out == nullptr || size == 0) return 0;
  ProfileFileContent content;
  if (file != nullptr) content = ReadProfileFile(NativePath(file));
  LoadedProfile profile(content.state == ProfileFileContent::State::Read ? content.bytes
                                                                         : std::string());
  const IniDocument& document = profile.Document();
  if (section == nullptr) return CopyNameList(profile, document.SectionNames(), out, size);
  const std::string sectionName = profile.In(Name(section));
  if (key == nullptr) return CopyNameList(profile, document.KeyNames(sectionName), out, size);
  const auto value = document.Value(sectionName, profile.In(Name(key)));
  return CopyOut(value ? profile.Out(*value) : std::string(DefaultText(defaultValue)), out, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  // All three null asks to flush a cache; there is none.
  if (section == nullptr && key == nullptr && value == nullptr) return TRUE;
  if (section == nullptr || file == nullptr) return FALSE;

  const std::string path = NativePath(file);
  ProfileFileContent content = ReadProfileFile(path);
  // Content that cannot be read cannot be kept: refuse rather than overwrite it.
  if (content.state == ProfileFileContent::State::Unusable) {
    SetLastError(static_cast<DWORD>(content.error));
    return FALSE;
  }
  const bool deleting = key == nullptr || value == nullptr;
  if (deleting && content.state == ProfileFileContent::State::Missing)
    return TRUE;  // nothing to delete

  LoadedProfile profile(content.bytes);
  IniDocument& document = profile.Document();
  const std::string sectionName = profile.In(Name(section));
  if (key == nullptr)
    document.DeleteSection(sectionName);
  else if (value == nullptr)
    document.DeleteKey(sectionName, profile.In(Name(key)));
  else
    document.SetValue(sectionName, profile.In(Name(key)), profile.In(value));
  return ReplaceFileWhole(path, profile.FileBytes()) ? TRUE : FALSE;
}
