#pragma once
// Resamples one playing voice into the mix: band-limited interpolation from the voice's
// frequency to the output rate, with the voice's gains, added to an interleaved stereo block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/mixer/Gain.h"
#include "platform/mixer/VoiceLevels.h"

// Play position in frames of the voice, with the fraction kept exactly in units of
// 1/output-rate, so a voice never drifts off its pitch however long it plays.
struct PlayCursor {
  std::uint64_t frame = 0;
  std::uint32_t fraction = 0;
};

struct VoiceParameters {
  std::uint32_t frequency;   // frames of the voice per second
  std::uint32_t outputRate;  // frames of the mix per second
  bool looping;
  StereoGain gain;  // volume and pan together
};

// Adds the voice to mix (interleaved left/right, mix.size() / 2 frames) and advances cursor.
// Returns false when a non-looping voice ran past its end (it then adds nothing further).
bool RenderVoice(const VoiceLevels& voice, PlayCursor& cursor, const VoiceParameters& params, std::span<float> mix);

// Moves the cursor as RenderVoice would without adding anything (a voice never given samples).
bool AdvanceSilently(PlayCursor& cursor, std::uint64_t frames, const VoiceParameters& params, std::size_t outFrames);

// At or past the end: false for a plain voice, the cursor wrapped for a looping one.
bool AdvanceEnd(PlayCursor& cursor, std::uint64_t frames, bool looping);
