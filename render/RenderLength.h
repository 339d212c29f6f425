#pragma once
// How long a render runs when no exact call count is asked for: a song that ends is rendered
// whole, however long; a song with an endless loop, as music players play looping tunes, until
// every audible channel that loops forever has played its loop `loops` times (and every other
// audible channel has ended), then faded out over `fadeSeconds`. A length in seconds caps any
// song instead, its fade ending there.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "sequencer/SongTimeline.h"

struct RenderLength {
  std::int32_t loops = 2;         // passes of each endless loop before the fade; 1 or more
  double fadeSeconds = 5.0;       // 0: cut without a fade
  std::optional<double> seconds;  // the render's longest length, fade included
};

inline constexpr std::int32_t kMaxRenderLoops = 1000;
// Longer than anyone renders (a week), small enough that frames fit any count.
inline constexpr double kMaxRenderSeconds = 7.0 * 24 * 3600;

// The call with which the passes asked for are over: every audible channel that loops forever
// has played its loop `loops` times (the call begins the next pass) and every other audible one
// has ended. Header-only, for the trace that Windows builds without the render library.
struct LoopsEnd {
  bool known = false;    // false: a channel was still unresolved at the measure's limit
  bool endless = false;  // some audible channel loops forever
  std::int64_t call = 0;
};
inline LoopsEnd EndOfLoops(const SongTimeline& timeline, std::int64_t callLimit,
                           std::uint16_t audible, std::int32_t loops) {
  LoopsEnd end;
  bool unresolved = false;  // a channel still going at the limit (muted ones do not count)
  for (std::size_t c = 0; c < timeline.channels.size(); ++c) {
    const ChannelTimeline& channel = timeline.channels[c];
    if (!channel.driven || ((audible >> c) & 1u) == 0) continue;
    if (channel.endCall == -1) {
      end.endless = true;
      end.call = std::max(end.call, channel.loopStartCall + loops * channel.loopCalls);
    } else {
      end.call = std::max(end.call, channel.endCall);
      unresolved = unresolved || (timeline.cutAtLimit && channel.endCall >= callLimit);
    }
  }
  end.known = !unresolved;
  return end;
}

// Where a render ends, in frames of the output from its start.
struct RenderEnd {
  // False while the measure stopped before every audible channel was seen to end or to loop:
  // measure further before the render gets there.
  bool known = false;
  bool fades = false;  // a fade from fadeStartFrame ends the render at endFrame
  std::int64_t fadeStartFrame = 0;
  std::int64_t endFrame = 0;
  // The timer calls the render will take (for progress); 0 when not known. A song that ends
  // rings on after its last call until its voices are silent, which is not counted.
  std::int64_t expectedCalls = 0;
};

// timeline measured over at most callLimit calls; audible: bit c set when channel c is heard.
RenderEnd PlanRenderEnd(const SongTimeline& timeline, std::int64_t callLimit, std::uint16_t audible,
                        const RenderLength& length, std::int32_t rate);

// The gain of output frame `frame` under the plan: 1 before the fade, falling in a straight
// line to 0 at its end.
float FadeGain(const RenderEnd& end, std::int64_t frame);
