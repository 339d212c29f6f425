#pragma once
// Render mode (-o OUT): the song played by the sequencer and the sound manager on the offline
// device, 16 ms of audio after each timer call, written to a WAV, FLAC or Ogg file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/SongRender.h"
#include "tools/orvel-render/RenderOptions.h"

// Renders song (its bytes as read) into options.outPath. Messages go to err. Returns the exit code.
int RenderAudio(const RenderOptions& options, const std::string& song, std::FILE* err);
