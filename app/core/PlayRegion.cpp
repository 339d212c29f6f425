#include "app/core/PlayRegion.h"

#include <cstring>

#include "sequencer/SongTimeline.h"

namespace {

struct NoSound {
  void RequestPlay(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  void StopSlot(std::int32_t) {}
};

bool TextUsedUp(const MmlChannel& c) {
  return c.text == nullptr || c.text[0] == '\0' || c.position >= c.length;
}

// The channel whose text holds the offset; the offset just after a channel's last byte (its ':'
// or the song's end) is that channel's. -1 past the sixteenth ':'.
std::int32_t ChannelAt(const CMmlSequencer& sequencer, const char* song, std::int32_t offset) {
  for (std::int32_t c = 0; c < CMmlSequencer::kChannelCount; ++c) {
    const MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(c)];
    const auto start = static_cast<std::int32_t>(channel.text - song);
    if (offset >= start && offset <= start + channel.length) return c;
  }
  return -1;
}

// True once an endless loop open on the channel has jumped back more often than `since` shows:
// every pass reads the same bytes, so what a pass has not reached it never reaches.
bool WentRoundForever(const MmlChannel& channel, const EndlessLoopStarts& endless,
                      const std::array<std::int32_t, MmlChannel::kLoopDepth>& since) {
  for (std::int32_t level = 0; level < channel.loopDepth && level < MmlChannel::kLoopDepth;
       ++level) {
    const auto l = static_cast<std::size_t>(level);
    if (endless.Holds(channel.loopStarts[l]) && channel.loopCounters[l] > since[l]) return true;
  }
  return false;
}

}  // namespace

PlayRegionStart FindPlayRegion(const char* song, std::int32_t channelCount, std::int32_t from,
                               std::int32_t to) {
  PlayRegionStart result;
  const char* text = song != nullptr ? song : "";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = channelCount;
  sequencer.StartSong(text);
  const std::int32_t c = ChannelAt(sequencer, text, from);
  if (c < 0 || c >= sequencer.DrivenChannelCount()) return result;
  MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(c)];
  const auto textStart = static_cast<std::int32_t>(channel.text - text);
  const std::int32_t place = from - textStart;
  const std::int32_t end = to > from ? to - textStart : -1;
  const EndlessLoopStarts endless = FindEndlessLoopStarts(channel);
  std::array<std::int32_t, MmlChannel::kLoopDepth> counters{};  // none jumped back yet

  NoSound none;
  CMmlSequencer::Snapshot before;
  bool started = false;
  for (std::int64_t call = 1; call <= kPlayRegionCallLimit; ++call) {
    // The channel steps at this call when a tick is due and its countdown runs out: only then
    // can it reach the place, so only then is the state before the call kept.
    const bool steps = sequencer.TickDue() && channel.countdown <= 1;
    const bool endsNow = steps && TextUsedUp(channel);
    if (steps && !started) before = sequencer.TakeSnapshot();
    sequencer.Tick(none);
    if (!steps) continue;
    if (!started) {
      if (endsNow || channel.soundStart >= place) {
        started = true;
        result.found = true;
        result.channel = c;
        result.startCall = call;
        result.state = before;
        // Nothing of the selection was read: the place alone counts.
        if (end < 0 || endsNow || channel.soundStart >= end) return result;
        counters = channel.loopCounters;
        for (std::int32_t l = channel.loopDepth; l < MmlChannel::kLoopDepth; ++l) {
          counters[static_cast<std::size_t>(l)] = 0;
        }
      } else if (WentRoundForever(channel, endless, counters)) {
        return result;
      }
      continue;
    }
    if (endsNow || channel.soundStart < place || channel.soundStart >= end) {
      result.loopCalls = call - result.startCall;
      return result;
    }
    if (WentRoundForever(channel, endless, counters)) return result;  // it never leaves
  }
  return result;
}

std::int32_t LineStartOffset(const char* song, std::int32_t offset) {
  const auto length = static_cast<std::int32_t>(std::strlen(song));
  std::int32_t start = offset < length ? offset : length;
  // A line feed is never the trail byte of a double-byte character in code page 932.
  while (start > 0 && song[start - 1] != '\n') --start;
  return start < 0 ? 0 : start;
}

std::int32_t ChannelOfOffset(const char* song, std::int32_t offset) {
  CMmlSequencer split;
  split.StartSong(song != nullptr ? song : "");
  return ChannelAt(split, song != nullptr ? song : "", offset);
}
