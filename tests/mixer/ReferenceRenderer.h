#pragma once
// The tests' oracle for the mixer's voices: the same band-limited resampling, written as plainly
// as it can be. One output frame at a time, the position an exact fraction, every sum in double,
// the levels and the upsampled copy made by direct convolution over the whole level, samples
// outside a level read as silence or, for a looping voice, with a modulo (a decimated level made
// from as many copies of the loop as give it a whole number of frames per loop); a voice above the
// output rate evaluated at twice that rate and brought down by direct convolution. It takes the
// mixer's filter tables as data (KernelTablesTest checks them against their formulas) and none
// of its loops, so whichever copy of those runs on this machine is checked against it. It has no
// limiter: it is what the mixer gives wherever the mix stays below full scale.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/mixer/SampleFormat.h"

struct ReferenceVoice {
  std::span<const std::uint8_t> bytes;
  SampleFormat format;
  std::uint32_t frequency;
  bool looping;
  std::int32_t volume;  // hundredths of a dB
  std::int32_t pan;     // hundredths of a dB off the left (> 0) or the right (< 0) side
  std::uint64_t startFrame;
};

// The first `frames` frames (interleaved left/right) that the voice adds to a mix at outputRate
// whose voices may play up to highestFrequency, from the frame at which its start is heard (the
// mixer's output is LatencyFrames() later); zeros once a voice played once has ended.
std::vector<double> RenderReference(const ReferenceVoice& voice, std::uint32_t outputRate,
                                    std::uint32_t highestFrequency, std::size_t frames);
