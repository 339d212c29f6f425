#pragma once
// Trace mode: the song started as Play starts it, timer calls run, and every call the sequencer's
// tick makes into the sound manager printed in order:
//   <call> play <slot> <volume> <pan> <rate>
//   <call> stop <slot>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/orvel-render/RenderOptions.h"

// Ten minutes of 16 ms timer calls: the longest trace that runs without --calls.
inline constexpr int64_t kTraceCallCap = 37500;

// Runs the trace of song (its bytes as read; it ends at its first NUL). Returns the exit code.
int RunTrace(const RenderOptions& options, const std::string& song, std::FILE* out, std::FILE* err);

// The trace mode as the command line asks for it: reads options.songPath, then RunTrace.
int RunTraceMode(const RenderOptions& options);
