#include "tools/orvel-render/AudioRender.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/dsound/OfflineDevice.h"
#include "sequencer/MmlSequencer.h"
#include "sound/SoundManager.h"
#include "tools/orvel-render/AudioFileWriter.h"
#include "tools/orvel-render/IniSettings.h"

namespace {

// The engine as the dialog holds it. Like the program's, its device and buffers live as long as
// the process, so it is kept in static storage rather than torn down at the end.
struct Engine {
  CSoundManager sound;
  CMmlSequencer sequencer;
};

// Says how far the render has got, once it has taken more than a second.
class Progress {
 public:
  explicit Progress(std::FILE* err) : m_err(err), m_start(Clock::now()), m_next(m_start + std::chrono::seconds(1)) {}
  void Update(std::int64_t call) {
    const auto now = Clock::now();
    if (now < m_next) return;
    m_next = now + std::chrono::milliseconds(500);
    std::fprintf(m_err, "\rorvel-render: %.1f s of audio rendered", static_cast<double>(call) * 0.016);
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

std::int64_t FrameOfCall(std::int64_t call, std::int32_t rate) {
  // round((call - 1) * 0.016 * rate) in integers: exact, halves rounded up.
  return ((call - 1) * 16 * static_cast<std::int64_t>(rate) + 500) / 1000;
}

int RenderAudio(const RenderOptions& options, const std::string& song, std::FILE* err) {
  if (options.rate < kMinRenderRate || options.rate > kMaxRenderRate) {
    std::fprintf(err, "orvel-render: --rate must be between %d and %d to render audio\n", kMinRenderRate,
                 kMaxRenderRate);
    return 2;
  }
  std::string error;
  AudioFileWriter writer;
  if (!writer.Open(options.outPath, options.rate, error)) {
    std::fprintf(err, "orvel-render: %s\n", error.c_str());
    return 1;
  }

  OfflineDevice device(static_cast<std::uint32_t>(options.rate));
  device.Install();
  static Engine engine;
  CSoundManager& sound = engine.sound;
  CMmlSequencer& sequencer = engine.sequencer;
  // The device wants a window for its cooperative level; the renderer has none, any handle does.
  if (!sound.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1}))) {
    std::fprintf(err, "orvel-render: the offline sound device did not open\n");
    return 1;
  }
  sequencer.m_channelCount = options.channels;
  LoadRenderVoices(options, sound, sequencer.m_channelCount);
  sequencer.StartSong(song.c_str());

  // Room for the longest 16 ms period at this rate.
  std::vector<float> block(2 * static_cast<std::size_t>(FrameOfCall(2, options.rate) + 1));
  // The mix comes out the device's latency after it is made: those first frames are left out and
  // as many mixed after the end, so that a start flushed at call k is heard at FrameOfCall(k).
  std::size_t early = device.LatencyFrames();
  const auto write = [&](std::span<float> mixed) {
    const std::size_t skipped = std::min(early, mixed.size() / 2);
    early -= skipped;
    return writer.Write(mixed.subspan(2 * skipped), error);
  };
  Progress progress(err);
  const std::int64_t lastCall = options.calls ? *options.calls : kTimerCallCap;
  bool ended = false;
  std::int64_t call = 0;
  while (call < lastCall) {
    ++call;
    sequencer.Tick(sound);
    sound.FlushRequests();
    const auto frames = static_cast<std::size_t>(FrameOfCall(call + 1, options.rate) - FrameOfCall(call, options.rate));
    const std::span<float> period(block.data(), 2 * frames);
    device.Render(period);
    if (!write(period)) {
      progress.End();
      std::fprintf(err, "orvel-render: %s\n", error.c_str());
      return 1;
    }
    progress.Update(call);
    if (!options.calls && sequencer.AllDrivenChannelsEnded() && !device.AnyPlaying()) {
      ended = true;
      break;
    }
  }
  for (std::size_t tail = device.LatencyFrames(); tail > 0;) {
    const std::size_t frames = std::min(tail, block.size() / 2);
    const std::span<float> rest(block.data(), 2 * frames);
    device.Render(rest);
    if (!write(rest)) {
      progress.End();
      std::fprintf(err, "orvel-render: %s\n", error.c_str());
      return 1;
    }
    tail -= frames;
  }
  progress.End();
  if (!options.calls && !ended) {
    std::fprintf(err, "orvel-render: the song had not ended after %lld timer calls (10 minutes); render cut there\n",
                 static_cast<long long>(kTimerCallCap));
  }
  if (!writer.Finish(error)) {
    std::fprintf(err, "orvel-render: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
