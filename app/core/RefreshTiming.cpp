#include "app/core/RefreshTiming.h"

#include <algorithm>

#include "app/core/PlaybackClock.h"

std::int64_t TicksUntilChannelChange(const MmlChannel& channel) {
  // A channel without text asks to stop at every tick: only a sounding one changes by it.
  if (channel.text == nullptr || channel.text[0] == '\0')
    return channel.silent == 0 ? 1 : kNoChangeDue;
  const bool used = channel.position >= channel.length;
  if (used && channel.silent != 0) return kNoChangeDue;
  // The tick first counts down; at zero or below the channel reads on (or stops, its text used).
  std::int64_t ticks = std::max<std::int64_t>(channel.countdown, 1);
  if (channel.staccato > 0 && channel.silent == 0) {
    // Cut at the first tick that leaves the countdown above zero and below the gate.
    const std::int64_t cut =
        std::max<std::int64_t>(std::int64_t{channel.countdown} - std::int64_t{channel.gate} + 1, 1);
    if (cut < channel.countdown) ticks = std::min(ticks, cut);
  }
  return ticks;
}

std::int64_t CallsUntilTick(const CMmlSequencer& sequencer, std::int64_t ticks,
                            std::int64_t limit) {
  // The clock's own single-precision sums, so the very call is found that carries the tick.
  float accumulator = sequencer.m_accumulator;
  const float step = sequencer.m_step;
  std::int64_t counted = 0;
  for (std::int64_t calls = 1; calls <= limit; ++calls) {
    const float owed = step + accumulator;
    accumulator = owed;
    if (owed < 1.0f) continue;
    accumulator = owed - 1.0f;
    if (++counted >= ticks) return calls;
  }
  return limit;
}

std::int64_t CallsUntilNotesCanChange(const CMmlSequencer& sequencer, std::int64_t callsUntilWrap) {
  if (!sequencer.m_playing.load(std::memory_order_relaxed)) return kNoChangeDue;
  std::int64_t ticks = kNoChangeDue;
  const int32_t driven = sequencer.DrivenChannelCount();
  for (int32_t c = 0; c < driven; ++c) {
    const std::int64_t channel =
        TicksUntilChannelChange(sequencer.m_channels[static_cast<std::size_t>(c)]);
    if (channel != kNoChangeDue && (ticks == kNoChangeDue || channel < ticks)) ticks = channel;
  }
  std::int64_t limit = kLongestLookAheadCalls;
  if (callsUntilWrap != kNoChangeDue) limit = std::clamp<std::int64_t>(callsUntilWrap, 1, limit);
  // Every channel ended: the song shows nothing more, but the clock's calls still go on.
  if (ticks == kNoChangeDue) return limit;
  return CallsUntilTick(sequencer, ticks, limit);
}

std::int64_t CallsUntilPlayTimeChanges(std::int64_t positionCall, const SongTimeline& timeline,
                                       std::int64_t callsUntilWrap) {
  const std::int64_t shown = std::max<std::int64_t>(positionCall, 0);
  // The first call whose time is a whole second more than the time shown now.
  const std::int64_t second = shown * kTimerPeriodMs / 1000;
  const std::int64_t next = ((second + 1) * 1000 + kTimerPeriodMs - 1) / kTimerPeriodMs;
  std::int64_t calls = next - shown;
  // An ended song stays at its length: past it, or before it inside the same second, no more.
  if (timeline.endCall >= 0 && !timeline.cutAtLimit && next > timeline.endCall)
    calls = kNoChangeDue;
  if (callsUntilWrap != kNoChangeDue && (calls == kNoChangeDue || callsUntilWrap < calls))
    calls = std::max<std::int64_t>(callsUntilWrap, 1);
  return calls;
}

std::chrono::milliseconds WaitForCall(std::int64_t calls,
                                      std::chrono::steady_clock::time_point lastCall,
                                      std::chrono::steady_clock::time_point now) {
  const auto due = lastCall + std::chrono::milliseconds(kTimerPeriodMs) * calls + kWakeMargin;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
  return std::max(wait, kShortestWake);
}
