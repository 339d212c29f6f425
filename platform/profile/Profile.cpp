#include "platform/profile/Profile.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ReplaceFile.h"
#include "platform/files/Win32File.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/ProfileFile.h"
#include "platform/win32/LastError.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Leading blanks, an optional sign, decimal digits; the rest is ignored. The digits accumulate
// modulo 2^32 and a minus sign negates modulo 2^32, so overflow wraps as in 32-bit arithmetic.
UINT ParseProfileInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  UINT value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<UINT>(text[i] - '0');
  return negative ? 0u - value : value;
}

// Copies at most size - 1 characters and a NUL.
DWORD CopyOut(std::string_view text, LPSTR out, DWORD size) {
  const std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return static_cast<DWORD>(count);
}

// Names each followed by a NUL, and one more NUL at the end. When they do not fit, the list is
// cut to size - 2 characters, two NULs follow, and the result is size - 2.
DWORD CopyNameList(const std::vector<std::string_view>& names, LPSTR out, DWORD size) {
  std::string list;
  for (std::string_view name : names) list.append(name).push_back('\0');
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
  const IniDocument document(content.bytes);
  const auto value = document.Value(Name(section), Name(key));
  // An entry with an empty value reads as absent.
  if (!value || value->empty()) return fallback;
  return ParseProfileInt(*value);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR file) {
  if (out == nullptr || size == 0) return 0;
  ProfileFileContent content;
  if (file != nullptr) content = ReadProfileFile(NativePath(file));
  const IniDocument document(content.state == ProfileFileContent::State::Read ? content.bytes
                                                                              : std::string());

  if (section == nullptr) return CopyNameList(document.SectionNames(), out, size);
  if (key == nullptr) return CopyNameList(document.KeyNames(Name(section)), out, size);
  const auto value = document.Value(Name(section), Name(key));
  return CopyOut(value ? *value : DefaultText(defaultValue), out, size);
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

  IniDocument document(std::move(content.bytes));
  if (key == nullptr)
    document.DeleteSection(Name(section));
  else if (value == nullptr)
    document.DeleteKey(Name(section), Name(key));
  else
    document.SetValue(Name(section), Name(key), value);
  return ReplaceFileWhole(path, document.Bytes()) ? TRUE : FALSE;
}
