#include "app/core/AppProfile.h"

#include <array>
#include <cstdio>

#include "platform/profile/Profile.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>

namespace {

std::wstring Widened(const std::string& text, UINT codePage) {
  const int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Narrowed(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

}  // namespace
#endif

std::string ProfileNameOfFile(std::string_view path) {
  if (path.find_first_of("\\/:") != std::string_view::npos) return std::string(path);
  return ".\\" + std::string(path);
}

UINT CAppProfile::GetProfileInt(const char* section, const char* key, int defaultValue) const {
#if defined(_WIN32)
  if (m_utf8Name) {
    return GetPrivateProfileIntW(Widened(section, CP_ACP).c_str(), Widened(key, CP_ACP).c_str(),
                                 defaultValue, Widened(m_profileName, CP_UTF8).c_str());
  }
#endif
  return GetPrivateProfileIntA(section, key, defaultValue, m_profileName.c_str());
}

std::string CAppProfile::GetProfileString(const char* section, const char* key,
                                          const char* defaultValue) const {
#if defined(_WIN32)
  if (m_utf8Name) {
    std::vector<wchar_t> wide(kStringBufferSize);
    GetPrivateProfileStringW(Widened(section, CP_ACP).c_str(), Widened(key, CP_ACP).c_str(),
                             Widened(defaultValue, CP_ACP).c_str(), wide.data(), kStringBufferSize,
                             Widened(m_profileName, CP_UTF8).c_str());
    wide.back() = L'\0';
    return Narrowed(wide.data());
  }
#endif
  std::array<char, kStringBufferSize> buffer{};
  GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), kStringBufferSize,
                           m_profileName.c_str());
  buffer.back() = '\0';
  return std::string(buffer.data());
}

BOOL CAppProfile::WriteProfileInt(const char* section, const char* key, int value) const {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%d", value);
  return WriteProfileString(section, key, text.data());
}

BOOL CAppProfile::WriteProfileString(const char* section, const char* key,
                                     const char* value) const {
  return WritePrivateProfileStringA(section, key, value, m_profileName.c_str());
}
