#pragma once
// --ini FILE: the channel count and the voices as a settings file gives them, read by the same
// code as the program's start-up. The file is only ever read.
#include <cstdint>
#include <cstdio>

#include "tools/orvel-render/RenderOptions.h"

class CSoundManager;

// Checks that options.iniPath names a readable file and, unless --channels was given, takes the
// channel count from its TOTAL_CH (with the settings' bound). False, with one line on err, when
// the file cannot be read.
bool ApplyIniChannelCount(RenderOptions& options, std::FILE* err);

// The voices of a render for channelCount channels: from the settings file with --ini (voice
// names relative to the current directory, as the program reads them), else the built-in rule.
// Returns the number of voices loaded.
std::int32_t LoadRenderVoices(const RenderOptions& options, CSoundManager& sound,
                              std::int32_t channelCount);
