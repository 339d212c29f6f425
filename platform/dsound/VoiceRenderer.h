#pragma once
// Resamples one playing buffer into the mix: band-limited interpolation from the buffer's
// frequency to the output rate, with the buffer's gains, added to an interleaved stereo block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dsound/Gain.h"
#include "platform/dsound/VoiceLevels.h"

// Play position in frames of the buffer, with the fraction kept exactly in units of
// 1/output-rate, so a voice never drifts off its pitch however long it plays.
struct PlayCursor {
  std::uint64_t frame = 0;
  std::uint32_t fraction = 0;
};

struct VoiceParameters {
  std::uint32_t frequency;   // frames of the buffer per second
  std::uint32_t outputRate;  // frames of the mix per second
  bool looping;
  StereoGain gain;  // volume and pan together
};

// Adds the voice to mix (interleaved left/right, mix.size() / 2 frames) and advances cursor.
// Returns false when a non-looping voice ran past its end (it then adds nothing further).
bool RenderVoice(const VoiceLevels& voice, PlayCursor& cursor, const VoiceParameters& params, std::span<float> mix);

// Moves the cursor as RenderVoice would without adding anything (a buffer never written to).
bool AdvanceSilently(PlayCursor& cursor, std::uint64_t frames, const VoiceParameters& params, std::size_t outFrames);

// At or past the end: false for a plain voice, the cursor wrapped for a looping one.
bool AdvanceEnd(PlayCursor& cursor, std::uint64_t frames, bool looping);
