#include "app/core/AppProfile.h"

#include <array>
#include <cstdio>

#include "platform/profile/Profile.h"

std::string ProfileNameOfFile(std::string_view path) {
  if (path.find_first_of("\\/:") != std::string_view::npos) return std::string(path);
  return ".\\" + std::string(path);
}

UINT CAppProfile::GetProfileInt(const char* section, const char* key, int defaultValue) const {
  return GetPrivateProfileIntA(section, key, defaultValue, m_profileName.c_str());
}

std::string CAppProfile::GetProfileString(const char* section, const char* key,
                                          const char* defaultValue) const {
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
