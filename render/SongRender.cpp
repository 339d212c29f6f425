#include "render/SongRender.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/dsound/OfflineDevice.h"
#include "render/AudioFileWriter.h"
#include "sequencer/SongTimeline.h"

namespace {

// The first measure of the song's timeline covers this many calls (about 70 minutes); a song
// still unresolved there is measured again, four times as far, before the render gets there.
constexpr std::int64_t kFirstMeasure = std::int64_t{1} << 18;

// The sound manager as the render hears it: the calls of muted channels are dropped, so their
// slots never start, while the sequencer runs them on in time.
struct AudibleSound {
  CSoundManager& sound;
  std::uint16_t audible;
  bool Heard(std::int32_t slot) const { return slot >= 0 && slot < 16 && ((audible >> slot) & 1u); }
  void RequestPlay(std::int32_t slot, std::int32_t volume, std::int32_t pan, std::int32_t rate) {
    if (Heard(slot)) sound.RequestPlay(slot, volume, pan, rate);
  }
  void StopSlot(std::int32_t slot) {
    if (Heard(slot)) sound.StopSlot(slot);
  }
};

bool AudibleChannelsEnded(const CMmlSequencer& sequencer, std::uint16_t audible) {
  for (std::int32_t channel = 0; channel < sequencer.DrivenChannelCount(); ++channel) {
    if (((audible >> channel) & 1u) != 0 && !sequencer.ChannelEnded(channel)) return false;
  }
  return true;
}

}  // namespace

std::int64_t FrameOfCall(std::int64_t call, std::int32_t rate) {
  // round((call - 1) * 0.016 * rate) in integers: exact, halves rounded up.
  return ((call - 1) * 16 * static_cast<std::int64_t>(rate) + 500) / 1000;
}

SongRenderResult RenderSongToFile(RenderEngine& engine, const std::string& song,
                                  const SongRenderRequest& request, const std::string& path,
                                  std::string& error) {
  AudioFileWriter writer;
  // Every failure after the file was opened is the writer's.
  const auto failed = [&writer] {
    SongRenderResult result;
    result.systemError = writer.SystemError();
    return result;
  };
  if (!writer.Open(path, request.rate, error)) return failed();

  OfflineDevice device(static_cast<std::uint32_t>(request.rate));
  device.Install();
  CSoundManager& sound = engine.sound;
  CMmlSequencer& sequencer = engine.sequencer;
  // The device wants a window for its cooperative level; a render has none, any handle does.
  if (!sound.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1}))) {
    error = "the offline sound device did not open";
    return {};
  }
  sequencer.m_channelCount = request.channels;
  if (request.loadVoices) request.loadVoices(sound, sequencer.m_channelCount);
  sequencer.StartSong(song.c_str());
  AudibleSound audible{sound, request.audibleChannels};

  // Where the render ends when no call count is given.
  const bool exact = request.calls.has_value();
  RenderEnd plan;
  std::int64_t measured = 0;
  const auto measure = [&](std::int64_t limit) {
    const SongTimeline timeline = request.length.seconds
                                      ? SongTimeline{}
                                      : MeasureSongTimeline(song.c_str(), request.channels, limit);
    plan = PlanRenderEnd(timeline, limit, request.audibleChannels, request.length, request.rate);
    measured = limit;
  };
  if (!exact) measure(kFirstMeasure);

  // Room for the longest 16 ms period at this rate.
  std::vector<float> block(2 * static_cast<std::size_t>(FrameOfCall(2, request.rate) + 1));
  // The mix comes out the device's latency (the limiter's look-ahead) after it is made: those
  // first frames are left out and as many mixed after the end, so that a start flushed at call k
  // is heard at FrameOfCall(k).
  std::size_t early = device.LatencyFrames();
  std::int64_t written = 0;
  const auto write = [&](std::span<float> mixed) {
    const std::size_t skipped = std::min(early, mixed.size() / 2);
    early -= skipped;
    std::span<float> kept = mixed.subspan(2 * skipped);
    if (plan.fades) {
      const auto room =
          static_cast<std::size_t>(std::max<std::int64_t>(0, plan.endFrame - written));
      kept = kept.first(2 * std::min(room, kept.size() / 2));
      for (std::size_t i = 0; i < kept.size() / 2; ++i) {
        const float gain = FadeGain(plan, written + static_cast<std::int64_t>(i));
        kept[2 * i] *= gain;
        kept[2 * i + 1] *= gain;
      }
    }
    written += static_cast<std::int64_t>(kept.size() / 2);
    return writer.Write(kept, error);
  };
  std::int64_t call = 0;
  bool faded = false;
  while (!exact || call < *request.calls) {
    if (!exact && !plan.known && call >= measured) measure(measured * 4);
    ++call;
    sequencer.Tick(audible);
    sound.FlushRequests();
    const auto frames = static_cast<std::size_t>(FrameOfCall(call + 1, request.rate) -
                                                 FrameOfCall(call, request.rate));
    const std::span<float> period(block.data(), 2 * frames);
    device.Render(period);
    if (!write(period)) return failed();
    if (request.progress && !request.progress(call, exact ? *request.calls : plan.expectedCalls))
      return {SongRenderEnd::Cancelled};  // the writer drops the file
    if (exact) continue;
    if (plan.fades && written >= plan.endFrame) {
      faded = true;
      break;
    }
    if (AudibleChannelsEnded(sequencer, request.audibleChannels) && !device.AnyPlaying()) break;
  }
  for (std::size_t tail = faded ? 0 : device.LatencyFrames(); tail > 0;) {
    const std::size_t frames = std::min(tail, block.size() / 2);
    const std::span<float> rest(block.data(), 2 * frames);
    device.Render(rest);
    if (!write(rest)) return failed();
    tail -= frames;
  }
  if (!writer.Finish(error)) return failed();
  return {SongRenderEnd::Written, faded, written, 0};
}
