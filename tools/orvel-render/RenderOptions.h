#pragma once
// The command line of orvel-render:
//   orvel-render [--trace | --check] [--calls N] [--channels C] [--rate R] [--ini FILE] [-o OUT]
//   SONG
//   orvel-render --convert FROM SONG [-o OUT.mml]
// SONG "-" is standard input.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Ten minutes of 16 ms timer calls: the longest trace or render that runs without --calls.
inline constexpr int64_t kTimerCallCap = 37500;

struct RenderOptions {
  bool trace = false;
  bool check = false;            // print the song's diagnostics instead of playing it
  std::string convertFrom;       // --convert: qbasic, mmlat, chip or auto; empty otherwise
  std::optional<int64_t> calls;  // timer calls to run; none: until the song has ended
  int32_t channels = 4;          // channel count, after the settings file's bound
  bool channelsGiven = false;    // --channels was on the command line
  int32_t rate = 48000;          // output sample rate of a render
  std::string iniPath;
  std::string outPath;
  std::string songPath;
};

struct ParsedCommandLine {
  std::optional<RenderOptions> options;  // empty when help was asked for or on an error
  bool help = false;
  std::string error;  // one line naming the problem
};

// The arguments after the program name.
ParsedCommandLine ParseRenderOptions(std::span<const char* const> args);

extern const char* const kRenderUsage;
