#pragma once
// The voice half of the settings: the channel count and one voice per channel, read from a
// settings file and loaded into a sound manager. Only reads; shared by the dialog's start-up and
// orvel-render --ini.
#include <array>
#include <cstdint>
#include <vector>

#include "app/core/AppProfile.h"
#include "app/core/ByteString.h"
#include "sound/SoundManager.h"

// Each channel has exactly one voice, index 0; its key in the channel's section is that index
// written as "%02d".
inline constexpr int32_t kVoiceIndex = 0;
std::array<char, 16> VoiceKey();

// The channel count a setting asks for, as the program takes it: above 16 it gives 15 (not 16),
// every other value (0 and negative ones too) stands; beyond the 32-bit range, its bound.
int32_t BoundChannelCount(int64_t requested);

// TOTAL_CH of section STATUS, 4 when absent, bounded as BoundChannelCount says.
int32_t ReadChannelCountSetting(const CAppProfile& profile);

// For each channel below channelCount: its voice name from the settings (a file that cannot be
// opened for reading counts as no name, and so does every name when profile is null: no settings
// file; no name gives WAVE_NOISE1 to the last channel and WAVE_PSG1 to the others), one
// "chNN-0:name" line appended to panel when it is not null, and the voice loaded into the slot
// numbered by the voices loaded so far. Returns that number.
int32_t LoadChannelVoices(const CAppProfile* profile, int32_t channelCount, CSoundManager& sound,
                          ByteString* panel);

// The same in two halves, so that the slow one runs while the timer ticks: each channel's voice
// prepared (and its panel line appended), then, under the state lock, installed into the slots
// LoadChannelVoices would have used. InstallChannelVoices returns the number loaded.
std::vector<PreparedVoice> PrepareChannelVoices(const CAppProfile* profile, int32_t channelCount,
                                                CSoundManager& sound, ByteString* panel);
int32_t InstallChannelVoices(std::vector<PreparedVoice> voices, CSoundManager& sound);
