#include "render/RenderLength.h"

#include <algorithm>
#include <cmath>

#include "render/SongRender.h"

namespace {

std::int64_t Frames(double seconds, std::int32_t rate) {
  return static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(rate)));
}

// Calls needed to cover `frames` frames of output.
std::int64_t CallsFor(std::int64_t frames, std::int32_t rate) {
  const std::int64_t perThousandCalls = 16 * static_cast<std::int64_t>(rate);
  return (frames * 1000 + perThousandCalls - 1) / perThousandCalls;
}

}  // namespace

RenderEnd PlanRenderEnd(const SongTimeline& timeline, std::int64_t callLimit, std::uint16_t audible,
                        const RenderLength& length, std::int32_t rate) {
  RenderEnd end;
  const std::int64_t fadeFrames = Frames(std::max(0.0, length.fadeSeconds), rate);
  if (length.seconds) {
    end.known = true;
    end.fades = true;
    end.endFrame = Frames(*length.seconds, rate);
    end.fadeStartFrame = std::max<std::int64_t>(0, end.endFrame - fadeFrames);
    end.expectedCalls = CallsFor(end.endFrame, rate);
    return end;
  }
  // The fade runs from the end of the loops' passes.
  const LoopsEnd loops = EndOfLoops(timeline, callLimit, audible, length.loops);
  const std::int64_t lastCall = loops.call;
  end.known = loops.known;
  end.expectedCalls = end.known ? lastCall : 0;
  if (!end.known || !loops.endless) return end;
  end.fades = true;
  end.fadeStartFrame = FrameOfCall(lastCall, rate);
  end.endFrame = end.fadeStartFrame + fadeFrames;
  end.expectedCalls = CallsFor(end.endFrame, rate);
  return end;
}

float FadeGain(const RenderEnd& end, std::int64_t frame) {
  if (!end.fades || frame < end.fadeStartFrame) return 1.0f;
  if (frame >= end.endFrame) return 0.0f;
  return static_cast<float>(static_cast<double>(end.endFrame - frame) /
                            static_cast<double>(end.endFrame - end.fadeStartFrame));
}
