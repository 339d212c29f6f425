#pragma once
// The application object's profile functions: integers and strings read from and written to the
// INI file named by the profile name, through the private-profile calls.
#include <string>
#include <string_view>

#include "platform/win32/WinTypes.h"

// The profile name that means the settings file at path as every other program takes a path: a
// bare file name is the one in the working folder. The profile functions look for a name without
// any folder in the Windows folder instead, so it gets ".\" before it; any other path is kept.
std::string ProfileNameOfFile(std::string_view path);

class CAppProfile {
 public:
  // Values are read through a buffer of this many characters: at most 4095 are seen.
  static constexpr DWORD kStringBufferSize = 4096;

  void SetProfileName(std::string_view name) {
    m_profileName.assign(name);
    m_utf8Name = false;
  }
  // A profile name in UTF-8, as a tool's wide command line gives it: on Windows the file is then
  // read through the wide profile calls, its values given back in the system's code page as the
  // narrow calls give them (only reading: the tool never writes). Elsewhere names are bytes and
  // this is SetProfileName.
  void SetProfileNameUtf8(std::string_view name) {
    m_profileName.assign(name);
    m_utf8Name = true;
  }
  const std::string& ProfileName() const { return m_profileName; }

  UINT GetProfileInt(const char* section, const char* key, int defaultValue) const;
  std::string GetProfileString(const char* section, const char* key,
                               const char* defaultValue = "") const;
  BOOL WriteProfileInt(const char* section, const char* key, int value) const;
  BOOL WriteProfileString(const char* section, const char* key, const char* value) const;

 private:
  std::string m_profileName;
  bool m_utf8Name = false;
};
