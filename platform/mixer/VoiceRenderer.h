#pragma once
// Resamples one playing voice into the mix: band-limited interpolation from the voice's
// frequency to the rate of one of the mixer's two buses, with the voice's gains.
//
// A voice at or below the output rate goes to the output bus, read from its upsampled copy. A
// voice above it goes to the fast bus, at twice the output rate, read from the level that brings
// it within that rate; the mixer brings the fast bus down to the output rate through the steep
// half-rate filter, once for all such voices. Either way a short kernel does the rest, so every
// voice costs about the same at any pitch. A voice at exactly the output rate, on a whole frame,
// is copied sample for sample.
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
  // Passes a looping voice has made through its loop (modulo 2^32), which picks the pass of a
  // level copied over several of them.
  std::uint32_t pass = 0;
};

struct VoiceParameters {
  std::uint32_t frequency;   // frames of the voice per second
  std::uint32_t outputRate;  // frames of the mix per second
  bool looping;
  StereoGain gain;  // volume and pan together
};

// One block of the two buses, planar. The fast bus runs at twice the output rate and is kept as
// its even and its odd samples: sample 2n + 1 lies half an output frame after sample 2n, which is
// at output frame n.
struct MixBuses {
  float* left;
  float* right;
  float* fastEvenLeft;
  float* fastOddLeft;
  float* fastEvenRight;
  float* fastOddRight;
  std::size_t frames;  // output frames in the block
  bool fastUsed;       // set by a voice that adds to the fast bus
  // Set by a voice that adds different samples to the fast bus's two sides (a stereo voice, or a
  // mono one panned); while none does, its sides are the same to the last bit.
  bool fastSidesDiffer;
  // The gains of the mono voices that add to the fast bus, while they all have the same (one
  // voice, say): its two sides are then one signal times either gain. Set apart by a stereo
  // voice or one of other gains.
  bool fastGainsShared = true;
  StereoGain fastGains{0.0f, 0.0f};
  bool fastGainsSeen = false;
};

// Adds the voice to the buses and advances cursor by buses.frames output frames. Returns false
// when a non-looping voice ran past its end (it then adds nothing further).
bool RenderVoice(const VoiceLevels& voice, PlayCursor& cursor, const VoiceParameters& params,
                 MixBuses& buses);

// Makes what RenderVoice over outFrames output frames would read of a voice whose upsampled
// copy is made as read (nothing for one made whole, or read from another level).
void MakeReads(VoiceLevels& voice, const PlayCursor& cursor, const VoiceParameters& params,
               std::size_t outFrames);

// Moves the cursor as RenderVoice would without adding anything (a voice never given samples).
bool AdvanceSilently(PlayCursor& cursor, std::uint64_t frames, const VoiceParameters& params,
                     std::size_t outFrames);

// At or past the end: false for a plain voice, the cursor wrapped for a looping one.
bool AdvanceEnd(PlayCursor& cursor, std::uint64_t frames, bool looping);
