#pragma once
// Render mode (-o OUT): the song played by the sequencer and the sound manager on the offline
// device, 16 ms of audio after each timer call, written to a WAV, FLAC or Ogg file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/orvel-render/RenderOptions.h"

// Output rates a render takes: enough for any use, small enough for the mixer's levels.
inline constexpr std::int32_t kMinRenderRate = 1000;
inline constexpr std::int32_t kMaxRenderRate = 768000;

// The first frame of timer call `call` (1-based): round((call - 1) x 16 ms x rate).
std::int64_t FrameOfCall(std::int64_t call, std::int32_t rate);

// Renders song (its bytes as read) into options.outPath. Messages go to err. Returns the exit code.
int RenderAudio(const RenderOptions& options, const std::string& song, std::FILE* err);
