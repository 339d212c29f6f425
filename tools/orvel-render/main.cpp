// orvel-render: drives the sequencer (and, in render mode, the sound manager and mixer) without
// the window. This file only picks the mode.
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "OrvelVersion.h"

#include "tools/orvel-render/AudioRender.h"
#include "tools/orvel-render/Check.h"
#include "tools/orvel-render/ConvertMode.h"
#include "tools/orvel-render/IniSettings.h"
#include "tools/orvel-render/RenderOptions.h"
#include "tools/orvel-render/SongSource.h"
#include "tools/orvel-render/StdioMode.h"
#include "tools/orvel-render/Trace.h"

namespace {

int Run(int argc, const char* const* argv) {
  const std::span<const char* const> args(argv + 1,
                                          static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const ParsedCommandLine parsed = ParseRenderOptions(args);
  if (parsed.help) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("orvel-render %s\n", kOrvelVersion);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "orvel-render: %s\n", parsed.error.c_str());
    return 2;
  }
  RenderOptions options = *parsed.options;

  if (!options.convertFrom.empty()) {
    if (options.check || options.trace || !options.iniPath.empty() || options.calls ||
        options.channelsGiven) {
      std::fprintf(stderr, "orvel-render: --convert takes only a song and -o OUT\n");
      return 2;
    }
    std::string error;
    const std::optional<std::string> song = ReadSongBytes(options.songPath, error);
    if (!song) {
      std::fprintf(stderr, "orvel-render: %s\n", error.c_str());
      return 2;
    }
    return RunConvert(options, *song, stdout, stderr);
  }
  // A check fails only on what it was given: bad arguments or a file it cannot read.
  const int unreadable = options.check ? 2 : 1;
  if (options.check && (options.trace || !options.outPath.empty())) {
    std::fprintf(stderr, "orvel-render: --check cannot be combined with --trace or -o\n");
    return 2;
  }
  if (!options.iniPath.empty() && !ApplyIniChannelCount(options, stderr)) return unreadable;
  if (options.trace && !options.outPath.empty()) {
    std::fprintf(stderr, "orvel-render: --trace and -o cannot be combined\n");
    return 2;
  }
  if (!options.trace && !options.check && options.outPath.empty()) {
    std::fprintf(stderr, "orvel-render: nothing to do: give --trace, --check or -o OUT\n");
    return 2;
  }
  std::string error;
  const std::optional<std::string> song = ReadSongBytes(options.songPath, error);
  if (!song) {
    std::fprintf(stderr, "orvel-render: %s\n", error.c_str());
    return unreadable;
  }
  if (options.check) return RunCheck(options, *song, stdout, stderr);
  if (options.trace) return RunTrace(options, *song, stdout, stderr);
  return RenderAudio(options, *song, stderr);
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

#include <vector>

#include "platform/win32/WideText.h"

// The wide command line, so that any file name reaches the program: each argument in UTF-8,
// which the file functions here turn back into the system's wide names.
int wmain(int argc, wchar_t** wargv) {
  UseBinaryStdio();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8FromWide(wargv[i]));
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return Run(argc, argv.data());
}
#else
int main(int argc, char** argv) {
  UseBinaryStdio();
  return Run(argc, argv);
}
#endif
