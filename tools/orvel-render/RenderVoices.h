#pragma once
// Which voice each channel of a render gets.
#include <cstdint>

class CSoundManager;

// The settings loader's rule without a settings file: for each channel c below the count,
// WAVE_NOISE1 when c is the last, else WAVE_PSG1, loaded into slot (and with priority) the
// number of voices loaded so far, not looping. Returns that number.
std::int32_t LoadDefaultVoices(CSoundManager& sound, std::int32_t channelCount);
