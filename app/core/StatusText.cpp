#include "app/core/StatusText.h"

#include <algorithm>
#include <string_view>

#include "app/core/PlaybackClock.h"
#include "res/StringTable.h"

namespace {

// The text with %1 .. %9 replaced by the arguments, as the window's other formats are filled.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(format.size() + 32);
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(format[i + 1] - '1');
      if (index < arguments.size()) out += *(arguments.begin() + index);
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

std::string SongLength(const SongTimeline& timeline) {
  if (timeline.endCall < 0) {
    std::int64_t pass = 0;
    for (const ChannelTimeline& channel : timeline.channels) {
      if (channel.endCall < 0) pass = std::max(pass, channel.loopCalls);
    }
    return Fill(res::kStatusEndless, {FormatPlayTime(pass)});
  }
  if (timeline.cutAtLimit) return Fill(res::kStatusAtLeast, {FormatPlayTime(timeline.endCall)});
  return FormatPlayTime(timeline.endCall);
}

}  // namespace

std::string FormatPlayTime(std::int64_t calls) {
  const std::int64_t seconds = std::max<std::int64_t>(calls, 0) * kTimerPeriodMs / 1000;
  const std::int64_t s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::string FormatStatusText(const StatusFields& fields) {
  const std::string place = std::to_string(fields.line) + ":" + std::to_string(fields.column);
  if (!fields.playing || fields.timeline == nullptr) return place;
  const SongTimeline& timeline = *fields.timeline;
  // An ended song stays at its length (the clock goes on ticking silently until Stop).
  const std::int64_t played = timeline.endCall >= 0 && !timeline.cutAtLimit
                                  ? std::min(fields.positionCall, timeline.endCall)
                                  : fields.positionCall;
  return Fill(res::kStatusPlaying,
              {FormatPlayTime(played), SongLength(timeline), std::to_string(fields.tempo),
               std::to_string(fields.line), std::to_string(fields.column)});
}
