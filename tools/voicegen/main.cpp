// orvel-voicegen OUTDIR: writes the built-in voices WAVE_PSG1.wav and WAVE_NOISE1.wav into OUTDIR.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/voicegen/BuiltInVoices.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: orvel-voicegen OUTDIR\n"
                         "writes the built-in voices WAVE_PSG1.wav and WAVE_NOISE1.wav into OUTDIR\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  try {
    for (const voicegen::BuiltInVoice& voice : voicegen::BuiltInVoiceList()) {
      const std::filesystem::path path = directory / (std::string(voice.name) + ".wav");
      if (!WriteFile(path, voice.build())) {
        std::fprintf(stderr, "orvel-voicegen: cannot write %s\n", path.string().c_str());
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvel-voicegen: %s\n", error.what());
    return 1;
  }
  return 0;
}
