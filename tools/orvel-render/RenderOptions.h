#pragma once
// The command line of orvel-render:
//   orvel-render [--trace | --check [--strict]] [--calls N | --loops N --fade S | --seconds S]
//   [--channels C] [--rate R] [--ini FILE] [-o OUT] SONG
//   orvel-render --convert FROM SONG [-o OUT.mml]
//   orvel-render --help | --version
// SONG "-" is standard input.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "render/RenderLength.h"

struct RenderOptions {
  bool trace = false;
  bool check = false;            // print the song's diagnostics instead of playing it
  std::string convertFrom;       // --convert: qbasic, mmlat, chip or auto; empty otherwise
  bool strict = false;           // with --check: exit 1 when there is a warning
  std::optional<int64_t> calls;  // timer calls to run; none: as `length` says
  RenderLength length;           // how far a render without --calls goes
  bool lengthGiven = false;      // --loops, --fade or --seconds was on the command line
  int32_t channels = 4;          // channel count, after the settings file's bound
  bool channelsGiven = false;    // --channels was on the command line
  int32_t rate = 48000;          // output sample rate of a render
  std::string iniPath;
  std::string outPath;
  std::string songPath;
};

struct ParsedCommandLine {
  std::optional<RenderOptions>
      options;  // empty when help or the version was asked for, or on an error
  bool help = false;
  bool version = false;
  std::string error;  // one line naming the problem
};

// The arguments after the program name.
ParsedCommandLine ParseRenderOptions(std::span<const char* const> args);

extern const char* const kRenderUsage;
