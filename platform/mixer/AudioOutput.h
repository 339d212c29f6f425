#pragma once
// Whatever pulls a mixer in real time (the PulseAudio or the SDL2 stream); destroying it stops the
// pulling.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
};
