#include "tools/orvel-render/Check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/check/SongCheck.h"
#include "sequencer/MmlSequencer.h"
#include "sequencer/SongTimeline.h"

namespace {

// Far longer than any song is meant to run (about 4.7 hours): a channel still going there is
// said to last longer.
constexpr std::int64_t kLengthMeasureCalls = std::int64_t{1} << 20;

std::string Seconds(std::int64_t calls) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(calls) * 0.016);
  return text;
}

}  // namespace

std::string FormatChannelLengths(std::string_view name, const std::string& song,
                                 std::int32_t channels) {
  CMmlSequencer split;
  split.m_channelCount = channels;
  split.StartSong(song.c_str());
  const SongTimeline timeline = MeasureSongTimeline(song.c_str(), channels, kLengthMeasureCalls);
  std::string out;
  for (std::size_t c = 0; c < timeline.channels.size(); ++c) {
    const ChannelTimeline& channel = timeline.channels[c];
    if (!channel.driven || channel.endCall == 0) continue;  // never sounds: nothing to time
    const std::string number = std::to_string(c + 1);
    std::size_t offset = static_cast<std::size_t>(split.m_channels[c].text - song.c_str());
    std::string message;
    if (channel.endCall == -1) {
      // At its '['.
      offset = static_cast<std::size_t>(std::max(0, channel.loopStartOffset - 1));
      message = "channel " + number + " loops forever from here: its first pass begins at " +
                Seconds(channel.loopStartCall - 1) + " and takes " + Seconds(channel.loopCalls);
    } else if (timeline.cutAtLimit && channel.endCall >= kLengthMeasureCalls) {
      message = "channel " + number + " lasts more than " + Seconds(kLengthMeasureCalls);
    } else {
      message = "channel " + number + " lasts " + Seconds(channel.endCall - 1);
    }
    const TextPlace place = PlaceOfOffset(song, offset);
    out += std::string(name) + ":" + std::to_string(place.line) + ":" +
           std::to_string(place.column) + ": note: " + message + "\n";
  }
  return out;
}

int RunCheck(const RenderOptions& options, const std::string& song, std::FILE* out,
             std::FILE* err) {
  const std::string name = options.songPath == "-" ? "<stdin>" : options.songPath;
  const std::string lines = FormatDiagnostics(name, CheckSong(song, options.channels)) +
                            FormatChannelLengths(name, song, options.channels);
  std::fwrite(lines.data(), 1, lines.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "orvel-render: cannot write the diagnostics: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
