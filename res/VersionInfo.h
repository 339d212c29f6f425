#pragma once
// The version resource: file and product version 1.0.0.1, Japanese, code page 932.
#include <array>
#include <string_view>

namespace res {

struct VersionInfo {
  std::array<int, 4> fileVersion;
  std::array<int, 4> productVersion;
  int language;  // LANGID
  int codePage;
  std::string_view companyName;
  std::string_view fileDescription;
  std::string_view internalName;
  std::string_view legalCopyright;
  std::string_view originalFilename;
  std::string_view productName;
};

inline constexpr VersionInfo kVersionInfo{
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    0x0411,
    932,
    "Orvel developers",
    "Orvel MML tune player",
    "Orvel_mfc.exe",
    "Copyright (C) Orvel developers",
    "Orvel_mfc.exe",
    "Orvel",
};

inline constexpr std::string_view kVersionText = "1.0.0.1";

}  // namespace res
