#pragma once
// Trace mode: the song started as Play starts it, timer calls run, and every call the sequencer's
// tick makes into the sound manager printed in order:
//   <call> play <slot> <volume> <pan> <rate>
//   <call> stop <slot>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/orvel-render/RenderOptions.h"

// Runs the trace of song (its bytes as read; it ends at its first NUL). Returns the exit code.
int RunTrace(const RenderOptions& options, const std::string& song, std::FILE* out, std::FILE* err);
