// The timeline is measured rather than computed: a copy of the sequencer runs the song exactly as
// the clock will, so tempo changes, staccato, loops and the runaway-loop budget all count as they
// sound. Only which loops never end is read from the text, since a ']' leaves no trace of its
// count in the channel's state.
#include "sequencer/SongTimeline.h"

#include <algorithm>

#include "sequencer/TextCursor.h"

using orvel::sequencer::IsBlank;
using orvel::sequencer::IsDigit;
using orvel::sequencer::IsLeadByte;

bool EndlessLoopStarts::Holds(std::int32_t start) const {
  return std::find(starts.begin(), starts.begin() + count, start) != starts.begin() + count;
}

EndlessLoopStarts FindEndlessLoopStarts(const MmlChannel& channel) {
  EndlessLoopStarts found;
  std::array<std::int32_t, MmlChannel::kLoopDepth> open{};
  std::int32_t depth = 0;
  const auto* text = reinterpret_cast<const unsigned char*>(channel.text);
  for (std::int32_t i = 0; i < channel.length; ++i) {
    const unsigned char byte = text[i];
    if (IsLeadByte(byte)) {
      if (i + 1 < channel.length) ++i;
    } else if (byte == '[') {
      if (depth < MmlChannel::kLoopDepth) open[static_cast<std::size_t>(depth++)] = i + 1;
    } else if (byte == ']') {
      std::int32_t j = i + 1;
      while (j < channel.length && IsBlank(text[j])) ++j;
      bool counted = false;
      for (; j < channel.length && IsDigit(text[j]); ++j) counted = counted || text[j] != '0';
      if (depth > 0) {
        const std::int32_t start = open[static_cast<std::size_t>(--depth)];
        if (!counted && found.count < static_cast<std::int32_t>(found.starts.size())) {
          found.starts[static_cast<std::size_t>(found.count++)] = start;
        }
      }
      i = j - 1;
    }
  }
  return found;
}

namespace {

// Notes which slots were asked to start during one call.
struct StubSound {
  std::uint32_t started = 0;
  void RequestPlay(std::int32_t slot, std::int32_t, std::int32_t, std::int32_t) {
    started |= 1u << slot;
  }
  void StopSlot(std::int32_t) {}
};

// One open loop as last seen after a call: where it starts, its pass counter then, and the call
// at which its current run of passes was entered.
struct OpenLoop {
  std::int32_t start = -1;
  std::int32_t counter = 0;
  std::int64_t entered = 0;
};

struct ChannelWatch {
  EndlessLoopStarts endless;
  std::array<OpenLoop, MmlChannel::kLoopDepth> loops{};
  std::int32_t seenDepth = 0;
  bool resolved = false;
};

void NoteSounded(ChannelTimeline& channel, std::int32_t note) {
  if (!channel.sounded) {
    channel.sounded = true;
    channel.lowestNote = channel.highestNote = note;
    return;
  }
  channel.lowestNote = std::min(channel.lowestNote, note);
  channel.highestNote = std::max(channel.highestNote, note);
}

bool TextUsedUp(const MmlChannel& c) {
  return c.text == nullptr || c.text[0] == '\0' || c.position >= c.length;
}

// After call `call`: notes whether the channel has ended or has gone round an endless loop.
void Watch(const MmlChannel& c, std::int32_t textOffset, std::int64_t call, ChannelWatch& watch,
           ChannelTimeline& timeline) {
  // Its step is due and nothing is left to read: the slot has just been stopped (or was silent).
  if (TextUsedUp(c) && c.countdown <= 0 && c.silent != 0) {
    timeline.endCall = timeline.sounded ? call : 0;
    timeline.loopStartCall = -1;
    timeline.loopCalls = 0;
    timeline.loopStartOffset = -1;
    watch.resolved = true;
    return;
  }
  if (timeline.endCall == -1) return;  // already known to loop forever; only a runaway ends it
  const std::int32_t depth = std::clamp<std::int32_t>(c.loopDepth, 0, MmlChannel::kLoopDepth);
  for (std::int32_t level = 0; level < depth; ++level) {
    OpenLoop& loop = watch.loops[static_cast<std::size_t>(level)];
    const std::int32_t start = c.loopStarts[static_cast<std::size_t>(level)];
    const std::int32_t counter = c.loopCounters[static_cast<std::size_t>(level)];
    // Newly opened, another '[' at this depth, or the same '[' read again (its counter reset).
    if (level >= watch.seenDepth || loop.start != start || counter < loop.counter) {
      loop = OpenLoop{start, 0, call};
    }
    if (counter > loop.counter && watch.endless.Holds(start)) {
      // The first jump back of a loop that never ends: the channel goes round it forever.
      timeline.endCall = -1;
      timeline.loopStartCall = loop.entered;
      timeline.loopCalls = call - loop.entered;
      timeline.loopStartOffset = textOffset + start;
      watch.resolved = true;
    }
    loop.counter = counter;
  }
  watch.seenDepth = depth;
}

}  // namespace

SongTimeline MeasureSongTimeline(const char* song, std::int32_t channelCount,
                                 std::int64_t callLimit) {
  SongTimeline result;
  const char* text = song != nullptr ? song : "";
  CMmlSequencer sequencer;
  sequencer.m_channelCount = channelCount;
  sequencer.StartSong(text);
  const std::int32_t driven = sequencer.DrivenChannelCount();

  std::array<ChannelWatch, CMmlSequencer::kChannelCount> watches{};
  std::array<std::int32_t, CMmlSequencer::kChannelCount> offsets{};
  for (std::int32_t c = 0; c < driven; ++c) {
    const auto index = static_cast<std::size_t>(c);
    result.channels[index].driven = true;
    watches[index].endless = FindEndlessLoopStarts(sequencer.m_channels[index]);
    offsets[index] = static_cast<std::int32_t>(sequencer.m_channels[index].text - text);
  }

  std::int32_t unresolved = driven;
  std::int64_t call = 0;
  StubSound sound;
  while (unresolved > 0 && call < callLimit) {
    ++call;
    sound.started = 0;
    sequencer.Tick(sound);
    for (std::int32_t c = 0; c < driven; ++c) {
      const auto index = static_cast<std::size_t>(c);
      const MmlChannel& channel = sequencer.m_channels[index];
      ChannelTimeline& timeline = result.channels[index];
      if ((sound.started >> c) & 1u) NoteSounded(timeline, CMmlSequencer::NoteNumber(channel));
      ChannelWatch& watch = watches[index];
      const bool wasResolved = watch.resolved;
      // A channel that loops forever is still watched: a runaway loop inside it ends it.
      if (wasResolved && timeline.endCall != -1) continue;
      Watch(channel, offsets[index], call, watch, timeline);
      if (!wasResolved && watch.resolved) --unresolved;
    }
  }

  result.cutAtLimit = unresolved > 0;
  bool forever = false;
  for (std::int32_t c = 0; c < driven; ++c) {
    const auto index = static_cast<std::size_t>(c);
    ChannelTimeline& timeline = result.channels[index];
    if (!watches[index].resolved) timeline.endCall = call;  // still going at the limit
    if (timeline.endCall == -1) forever = true;
    result.endCall = std::max(result.endCall, timeline.endCall);
    if (timeline.sounded) {
      result.lowestNote =
          result.sounded ? std::min(result.lowestNote, timeline.lowestNote) : timeline.lowestNote;
      result.highestNote = result.sounded ? std::max(result.highestNote, timeline.highestNote)
                                          : timeline.highestNote;
      result.sounded = true;
    }
  }
  if (forever) result.endCall = -1;
  return result;
}
