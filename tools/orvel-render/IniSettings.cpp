#include "tools/orvel-render/IniSettings.h"

#include "app/core/AppProfile.h"
#include "app/core/VoiceSettings.h"
#include "platform/files/Win32File.h"
#include "tools/orvel-render/InputFile.h"

namespace {

CAppProfile IniProfile(const RenderOptions& options) {
  CAppProfile profile;
  profile.SetProfileNameUtf8(ProfileNameOfFile(options.iniPath));
  return profile;
}

}  // namespace

bool ApplyIniChannelCount(RenderOptions& options, std::FILE* err) {
  std::string error;
  if (!OpenInputFile(NativePath(options.iniPath.c_str()), error)) {
    std::fprintf(err, "orvel-render: %s: %s\n", options.iniPath.c_str(), error.c_str());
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
