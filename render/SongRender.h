#pragma once
// A song played by the sequencer and the sound manager on the offline device, 16 ms of audio
// after each timer call, written to a WAV, FLAC or Ogg file (by its extension). The file appears
// only once it is whole: a failed or cancelled render leaves no file and no partial one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sequencer/MmlSequencer.h"
#include "sound/SoundManager.h"

// Output rates a render takes: enough for any use, small enough for the mixer's levels.
inline constexpr std::int32_t kMinRenderRate = 1000;
inline constexpr std::int32_t kMaxRenderRate = 768000;
// Ten minutes of 16 ms timer calls: the longest render that runs until the song ends.
inline constexpr std::int64_t kRenderCallCap = 37500;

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
  std::optional<std::int64_t> calls;  // timer calls to run; none: until the song has ended
  // Loads the voices for the channel count into the engine's sound manager.
  std::function<void(CSoundManager& sound, std::int32_t channels)> loadVoices;
  // Called after each timer call with its number; false stops the render.
  std::function<bool(std::int64_t call)> progress;
};

enum class SongRenderEnd {
  Written,    // the file is in place
  Cancelled,  // progress said stop: no file
  Failed,     // error says why: no file
};

struct SongRenderResult {
  SongRenderEnd end = SongRenderEnd::Failed;
  // Without a call count, the song had not ended after kRenderCallCap calls and was cut there.
  bool cutAtCap = false;
};

// Renders song (NUL-terminated bytes) into path. The engine must be fresh, its device not yet
// opened; it is opened here on an offline device at the request's rate.
SongRenderResult RenderSongToFile(RenderEngine& engine, const std::string& song,
                                  const SongRenderRequest& request, const std::string& path,
                                  std::string& error);
