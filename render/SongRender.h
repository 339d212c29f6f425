#pragma once
// A song played by the sequencer and the sound manager on the offline device, 16 ms of audio
// after each timer call, written to a WAV, FLAC or Ogg file (by its extension). The file appears
// only once it is whole: a failed or cancelled render leaves no file and no partial one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "render/RenderLength.h"
#include "sequencer/MmlSequencer.h"
#include "sound/SoundManager.h"

// Output rates a render takes: enough for any use, small enough for the mixer's levels.
inline constexpr std::int32_t kMinRenderRate = 1000;
inline constexpr std::int32_t kMaxRenderRate = 768000;
// The first frame of timer call `call` (1-based): round((call - 1) x 16 ms x rate).
std::int64_t FrameOfCall(std::int64_t call, std::int32_t rate);

// The engine as the dialog holds it, on a device of its own. Its device and buffers are never
// released, as the program's are not: a caller keeps one for as long as the process runs.
struct RenderEngine {
  CSoundManager sound;
  CMmlSequencer sequencer;
};

struct SongRenderRequest {
  std::int32_t channels = 4;
  std::int32_t rate = 48000;
  std::optional<std::int64_t> calls;  // exactly this many timer calls, no fade; none: `length`
  RenderLength length;
  // Bit c set: channel c is heard. The others run on without a sound, so the rest keep their time.
  std::uint16_t audibleChannels = 0xFFFF;
  // Loads the voices for the channel count into the engine's sound manager.
  std::function<void(CSoundManager& sound, std::int32_t channels)> loadVoices;
  // Called after each timer call with its number and the calls the render is expected to take
  // (0 while that is not known); false stops the render.
  std::function<bool(std::int64_t call, std::int64_t expectedCalls)> progress;
};

enum class SongRenderEnd {
  Written,    // the file is in place
  Cancelled,  // progress said stop: no file
  Failed,     // error says why: no file
};

struct SongRenderResult {
  SongRenderEnd end = SongRenderEnd::Failed;
  bool faded = false;       // the render ended with a fade (an endless loop, or a length given)
  std::int64_t frames = 0;  // written to the file
  int systemError = 0;      // Failed: the system's error code (errno) when the system failed
};

// Renders song (NUL-terminated bytes) into path. The engine must be fresh, its device not yet
// opened; it is opened here on an offline device at the request's rate.
SongRenderResult RenderSongToFile(RenderEngine& engine, const std::string& song,
                                  const SongRenderRequest& request, const std::string& path,
                                  std::string& error);
