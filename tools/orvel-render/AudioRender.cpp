#include "tools/orvel-render/AudioRender.h"

#include <chrono>

#include "render/AudioFileWriter.h"
#include "tools/orvel-render/IniSettings.h"
#include "tools/orvel-render/InputFile.h"

namespace {

// Says how far the render has got, once it has taken more than a second.
class Progress {
 public:
  explicit Progress(std::FILE* err)
      : m_err(err), m_start(Clock::now()), m_next(m_start + std::chrono::seconds(1)) {}
  void Update(std::int64_t call) {
    const auto now = Clock::now();
    if (now < m_next) return;
    // Counted from now, not from the missed deadline, so a slow stretch brings no burst of
    // updates.
    m_next = now + std::chrono::milliseconds(500);
    // The carriage return rewrites the same line; call 625 shows as 10.0 s.
    std::fprintf(m_err, "\rorvel-render: %.1f s of audio rendered",
                 static_cast<double>(call) * 0.016);
    std::fflush(m_err);
    m_shown = true;
  }
  void End() {
    if (m_shown) std::fputc('\n', m_err);
    m_shown = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* m_err;
  Clock::time_point m_start;
  Clock::time_point m_next;
  bool m_shown = false;
};

}  // namespace

int RenderAudio(const RenderOptions& options, const std::string& song, std::FILE* err) {
  if (options.rate < kMinRenderRate || options.rate > kMaxRenderRate) {
    std::fprintf(err, "orvel-render: --rate must be between %d and %d to render audio\n",
                 kMinRenderRate, kMaxRenderRate);
    return 2;
  }
  if (const std::optional<std::string> problem = AudioRateProblem(options.outPath, options.rate)) {
    std::fprintf(err, "orvel-render: %s\n", problem->c_str());
    return 2;
  }
  if (const std::optional<std::string> problem = OutputFileProblem(options.outPath)) {
    std::fprintf(err, "orvel-render: cannot write '%s': %s\n", options.outPath.c_str(),
                 problem->c_str());
    return 1;
  }
  // The engine lives as long as the process, as the program's does, and is never taken apart:
  // at exit the system takes back its voices' memory at once, faster than releasing each.
  static RenderEngine& engine = *new RenderEngine;
  SongRenderRequest request;
  request.channels = options.channels;
  request.rate = options.rate;
  request.calls = options.calls;
  request.length = options.length;
  request.loadVoices = [&options](CSoundManager& sound, std::int32_t channels) {
    LoadRenderVoices(options, sound, channels);
  };
  Progress progress(err);
  request.progress = [&progress](std::int64_t call, std::int64_t /*expected*/) {
    progress.Update(call);
    return true;
  };
  std::string error;
  const SongRenderResult result = RenderSongToFile(engine, song, request, options.outPath, error);
  progress.End();
  if (result.end != SongRenderEnd::Written) {
    std::fprintf(err, "orvel-render: %s\n", error.c_str());
    return 1;
  }
  if (result.faded && !options.length.seconds) {
    // Said, since where it ends is the renderer's choice and not the song's.
    std::fprintf(err,
                 "orvel-render: the song loops forever: rendered until each endless loop had "
                 "played %d time%s, then a %g s fade-out (%.1f s in all)\n",
                 options.length.loops, options.length.loops == 1 ? "" : "s",
                 options.length.fadeSeconds,
                 static_cast<double>(result.frames) / static_cast<double>(options.rate));
  }
  return 0;
}
