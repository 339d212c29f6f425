#include "render/SongRender.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/dsound/OfflineDevice.h"
#include "render/AudioFileWriter.h"

std::int64_t FrameOfCall(std::int64_t call, std::int32_t rate) {
  // round((call - 1) * 0.016 * rate) in integers: exact, halves rounded up.
  return ((call - 1) * 16 * static_cast<std::int64_t>(rate) + 500) / 1000;
}

SongRenderResult RenderSongToFile(RenderEngine& engine, const std::string& song,
                                  const SongRenderRequest& request, const std::string& path,
                                  std::string& error) {
  AudioFileWriter writer;
  if (!writer.Open(path, request.rate, error)) return {SongRenderEnd::Failed, false};

  OfflineDevice device(static_cast<std::uint32_t>(request.rate));
  device.Install();
  CSoundManager& sound = engine.sound;
  CMmlSequencer& sequencer = engine.sequencer;
  // The device wants a window for its cooperative level; a render has none, any handle does.
  if (!sound.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1}))) {
    error = "the offline sound device did not open";
    return {SongRenderEnd::Failed, false};
  }
  sequencer.m_channelCount = request.channels;
  if (request.loadVoices) request.loadVoices(sound, sequencer.m_channelCount);
  sequencer.StartSong(song.c_str());

  // Room for the longest 16 ms period at this rate.
  std::vector<float> block(2 * static_cast<std::size_t>(FrameOfCall(2, request.rate) + 1));
  // The mix comes out the device's latency (the limiter's look-ahead) after it is made: those
  // first frames are left out and as many mixed after the end, so that a start flushed at call k
  // is heard at FrameOfCall(k).
  std::size_t early = device.LatencyFrames();
  const auto write = [&](std::span<float> mixed) {
    const std::size_t skipped = std::min(early, mixed.size() / 2);
    early -= skipped;
    return writer.Write(mixed.subspan(2 * skipped), error);
  };
  const std::int64_t lastCall = request.calls ? *request.calls : kRenderCallCap;
  std::int64_t call = 0;
  bool ended = false;
  while (call < lastCall) {
    ++call;
    sequencer.Tick(sound);
    sound.FlushRequests();
    const auto frames = static_cast<std::size_t>(FrameOfCall(call + 1, request.rate) -
                                                 FrameOfCall(call, request.rate));
    const std::span<float> period(block.data(), 2 * frames);
    device.Render(period);
    if (!write(period)) return {SongRenderEnd::Failed, false};
    if (request.progress && !request.progress(call))
      return {SongRenderEnd::Cancelled, false};  // the writer drops the file
    if (!request.calls && sequencer.AllDrivenChannelsEnded() && !device.AnyPlaying()) {
      ended = true;
      break;
    }
  }
  for (std::size_t tail = device.LatencyFrames(); tail > 0;) {
    const std::size_t frames = std::min(tail, block.size() / 2);
    const std::span<float> rest(block.data(), 2 * frames);
    device.Render(rest);
    if (!write(rest)) return {SongRenderEnd::Failed, false};
    tail -= frames;
  }
  const bool cut = !request.calls && !ended;
  if (!writer.Finish(error)) return {SongRenderEnd::Failed, cut};
  return {SongRenderEnd::Written, cut};
}
