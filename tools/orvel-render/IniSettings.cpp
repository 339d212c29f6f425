#include "tools/orvel-render/IniSettings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/core/AppProfile.h"
#include "app/core/VoiceSettings.h"
#include "platform/files/Win32File.h"

namespace {

CAppProfile IniProfile(const RenderOptions& options) {
  CAppProfile profile;
  profile.SetProfileName(options.iniPath);
  return profile;
}

}  // namespace

bool ApplyIniChannelCount(RenderOptions& options, std::FILE* err) {
  const std::string path = NativePath(options.iniPath.c_str());
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::fprintf(err, "orvel-render: %s: is a directory, not a settings file\n",
                 options.iniPath.c_str());
    return false;
  }
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    std::fprintf(err, "orvel-render: %s: %s\n", options.iniPath.c_str(), std::strerror(errno));
    return false;
  }
  if (!options.channelsGiven) options.channels = ReadChannelCountSetting(IniProfile(options));
  return true;
}

std::int32_t LoadRenderVoices(const RenderOptions& options, CSoundManager& sound,
                              std::int32_t channelCount) {
  if (options.iniPath.empty()) return LoadChannelVoices(nullptr, channelCount, sound, nullptr);
  const CAppProfile profile = IniProfile(options);
  return LoadChannelVoices(&profile, channelCount, sound, nullptr);
}
