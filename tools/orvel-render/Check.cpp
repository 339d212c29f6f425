#include "tools/orvel-render/Check.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/check/CheckMessages.h"
#include "app/check/SongCheck.h"
#include "sequencer/MmlSequencer.h"
#include "sequencer/SongTimeline.h"
#include "tools/orvel-render/TerminalText.h"

namespace {

using res::CheckText;

// Far longer than any song is meant to run (about 4.7 hours): a channel still going there is
// said to last longer.
constexpr std::int64_t kLengthMeasureCalls = std::int64_t{1} << 20;

std::string Seconds(std::int64_t calls, CheckLanguage language) {
  char number[32];
  std::snprintf(number, sizeof number, "%.2f", static_cast<double>(calls) * 0.016);
  return CheckMessage(CheckText::Seconds, language, {number});
}

}  // namespace

std::string FormatChannelLengths(std::string_view name, const std::string& song,
                                 std::int32_t channels) {
  CMmlSequencer split;
  split.m_channelCount = channels;
  split.StartSong(song.c_str());
  const SongTimeline timeline = MeasureSongTimeline(song.c_str(), channels, kLengthMeasureCalls);
  const CheckLanguage language = TerminalLanguage();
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
      message = CheckMessage(CheckText::ChannelLoopsForever, language,
                             {number, Seconds(channel.loopStartCall - 1, language),
                              Seconds(channel.loopCalls, language)});
    } else if (timeline.cutAtLimit && channel.endCall >= kLengthMeasureCalls) {
      message = CheckMessage(CheckText::ChannelLastsMoreThan, language,
                             {number, Seconds(kLengthMeasureCalls, language)});
    } else {
      message = CheckMessage(CheckText::ChannelLasts, language,
                             {number, Seconds(channel.endCall - 1, language)});
    }
    const TextPlace place = PlaceOfOffset(song, offset);
    out += std::string(name) + ":" + std::to_string(place.line) + ":" +
           std::to_string(place.column) + ": note: " + TerminalText(message) + "\n";
  }
  return out;
}

int RunCheck(const RenderOptions& options, const std::string& song, std::FILE* out,
             std::FILE* err) {
  const std::string name = options.songPath == "-" ? "<stdin>" : options.songPath;
  std::vector<SongDiagnostic> diagnostics = CheckSong(song, options.channels, TerminalLanguage());
  const int exitCode = options.strict && CountWarnings(diagnostics) > 0 ? 1 : 0;
  // Only the messages change encoding: the song's name is written as it was given.
  for (SongDiagnostic& diagnostic : diagnostics)
    diagnostic.message = TerminalText(diagnostic.message);
  std::string lines = FormatDiagnostics(name, diagnostics);
  lines += FormatChannelLengths(name, song, options.channels);
  std::fwrite(lines.data(), 1, lines.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "orvel-render: cannot write the diagnostics: %s\n", std::strerror(errno));
    return 1;
  }
  return exitCode;
}
