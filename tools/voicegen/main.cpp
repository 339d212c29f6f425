// orvel-voicegen OUTDIR: writes the built-in voices WAVE_PSG1.wav and WAVE_NOISE1.wav into OUTDIR.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/ReplaceFile.h"
#include "platform/win32/LastError.h"
#include "tools/voicegen/BuiltInVoices.h"

// Builds each voice completely in memory before handing it to ReplaceFileWhole, so a failed build
// never reaches the file. The first failure ends the run, and a voice written before it stays in
// place. The exit code is 2 for wrong arguments or --help, 1 for a failed build or write, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "usage: orvel-voicegen OUTDIR\n"
                 "writes the built-in voices WAVE_PSG1.wav and WAVE_NOISE1.wav into OUTDIR\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  try {
    for (const voicegen::BuiltInVoice& voice : voicegen::BuiltInVoiceList()) {
      const std::filesystem::path path = directory / (std::string(voice.name) + ".wav");
      const std::vector<std::uint8_t> bytes = voice.build();
      // The explicit length matters: the WAVE data contains zero bytes, which would end a C string
      // early.
      if (!ReplaceFileWhole(
              path.string(),
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        std::fprintf(stderr, "orvel-voicegen: cannot write %s: %s\n", path.string().c_str(),
                     std::strerror(static_cast<int>(GetLastError())));
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvel-voicegen: %s\n", error.what());
    return 1;
  }
  return 0;
}
