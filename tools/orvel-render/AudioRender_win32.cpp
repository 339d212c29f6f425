// Render mode on Windows. The engine plays through the system's DirectSound there, which mixes
// in the device, so there is no mix to pull offline; traces work as on the other systems.
#include "tools/orvel-render/AudioRender.h"

std::int64_t FrameOfCall(std::int64_t call, std::int32_t rate) {
  return ((call - 1) * 16 * static_cast<std::int64_t>(rate) + 500) / 1000;
}

int RenderAudio(const RenderOptions& options, const std::string& /*song*/, std::FILE* err) {
  std::fprintf(err,
               "orvel-render: cannot render '%s': this Windows build traces songs only (--trace); "
               "audio files are rendered by the Linux build\n",
               options.outPath.c_str());
  return 2;
}
