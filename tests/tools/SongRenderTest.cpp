// The render library itself: where a render without a call count ends (the plan read from the
// song's timeline), and channels left out of the audible mask, which run on without a sound.
#include "render/SongRender.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "app/core/VoiceSettings.h"
#include "render/RenderLength.h"
#include "sequencer/SongTimeline.h"
#include "tests/support/TempDir.h"

namespace {

struct PlanCase {
  const char* song;
  std::int32_t channels;
  std::uint16_t audible;
  RenderLength length;
  bool fades;
  std::int64_t fadeStartCall;  // when it fades
  double fadeSeconds;
};

// At 1000 Hz call k begins at frame 16 (k - 1); at T300 '[C]0' enters its loop at call 3 and one
// pass takes 12 calls, 'L1 CC' ends at call 99.
TEST(RenderPlan, FadesAfterTheAudibleLoopsAndEndings) {
  const PlanCase cases[] = {
      {"T300 [C]0", 1, 0xFFFF, {}, true, 3 + 2 * 12, 5.0},
      {"T300 [C]0", 1, 0xFFFF, {3, 1.5, {}}, true, 3 + 3 * 12, 1.5},
      {"T300 [C]0 :T300 L1 CC", 2, 0xFFFF, {}, true, 99, 5.0},
      // Loops of different lengths: the longer one's two passes decide.
      {"T300 [C]0 :T300 [L2 C]0", 2, 0xFFFF, {}, true, 3 + 2 * 24, 5.0},
      // A muted channel counts for nothing: neither its loop nor its length.
      {"T300 [C]0 :T300 L1 CC", 2, 0x0001, {}, true, 27, 5.0},
      {"T300 L1 CC :T300 [C]0", 2, 0x0001, {}, false, 0, 0.0},
      {"T300 CDE", 1, 0xFFFF, {}, false, 0, 0.0},
  };
  for (const PlanCase& c : cases) {
    const SongTimeline timeline = MeasureSongTimeline(c.song, c.channels, 100000);
    const RenderEnd end = PlanRenderEnd(timeline, 100000, c.audible, c.length, 1000);
    EXPECT_TRUE(end.known) << c.song;
    EXPECT_EQ(end.fades, c.fades) << c.song;
    if (!c.fades) continue;
    EXPECT_EQ(end.fadeStartFrame, 16 * (c.fadeStartCall - 1)) << c.song;
    EXPECT_EQ(end.endFrame - end.fadeStartFrame, static_cast<std::int64_t>(c.fadeSeconds * 1000))
        << c.song;
    EXPECT_FLOAT_EQ(FadeGain(end, end.fadeStartFrame - 1), 1.0f);
    EXPECT_FLOAT_EQ(FadeGain(end, (end.fadeStartFrame + end.endFrame) / 2), 0.5f);
    EXPECT_FLOAT_EQ(FadeGain(end, end.endFrame), 0.0f);
  }
}

TEST(RenderPlan, AMeasureCutShortLeavesTheEndUnknownUnlessOnlyMutedChannelsAreLeft) {
  // Channel 1 loops forever from call 3; channel 0 is still in its notes at call 50.
  const SongTimeline timeline = MeasureSongTimeline("T300 L1 CCCC :T300 [C]0", 2, 50);
  ASSERT_TRUE(timeline.cutAtLimit);
  EXPECT_FALSE(PlanRenderEnd(timeline, 50, 0xFFFF, {}, 1000).known);
  const RenderEnd loopOnly = PlanRenderEnd(timeline, 50, 0x0002, {}, 1000);
  EXPECT_TRUE(loopOnly.known);
  EXPECT_EQ(loopOnly.fadeStartFrame, 16 * (3 + 24 - 1));
  // A length in seconds needs no measure at all.
  const RenderEnd capped = PlanRenderEnd(timeline, 50, 0xFFFF, {2, 1.0, 4.0}, 1000);
  EXPECT_TRUE(capped.known);
  EXPECT_EQ(capped.fadeStartFrame, 3000);
  EXPECT_EQ(capped.endFrame, 4000);
}

std::vector<float> Rendered(const std::string& song, std::uint16_t audible, TempDir& dir,
                            int channels = 2) {
  static std::vector<std::unique_ptr<RenderEngine>> engines;  // never released, as the program's
  engines.push_back(std::make_unique<RenderEngine>());
  SongRenderRequest request;
  request.channels = channels;
  request.rate = 8000;
  request.audibleChannels = audible;
  request.loadVoices = [](CSoundManager& sound, std::int32_t count) {
    LoadChannelVoices(nullptr, count, sound, nullptr);
  };
  const std::string path = dir.File("mask.wav");
  std::string error;
  const SongRenderResult result = RenderSongToFile(*engines.back(), song, request, path, error);
  EXPECT_EQ(result.end, SongRenderEnd::Written) << error;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<float> samples(static_cast<std::size_t>(info.frames) * 2);
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// A muted channel never starts its slot: the render is the one of the song without it, and ends
// when the audible channels have ended even though the muted one goes on (here forever).
TEST(RenderMask, MutedChannelsAreNotHeardAndDoNotHoldTheEnd) {
  TempDir dir;
  const std::vector<float> alone = Rendered("T300 L4 CDE:", 0xFFFF, dir);
  ASSERT_GT(alone.size(), 1000u);
  EXPECT_EQ(Rendered("T300 L4 CDE:O4 L8 [GAB]0", 0x0001, dir), alone);
  // The second channel has the noise voice.
  const std::vector<float> second = Rendered(":T300 L4 CDE", 0xFFFF, dir);
  ASSERT_GT(second.size(), 1000u);
  EXPECT_EQ(Rendered("O4 L8 [GAB]0:T300 L4 CDE", 0x0002, dir), second);
  EXPECT_NE(Rendered("T300 L4 CDE:O4 L8 GAB", 0xFFFF, dir), alone);
  // Four channels, the one between muted (an empty channel there: blanks would sound a tick).
  EXPECT_EQ(Rendered("T300 L8 CDEC :O4 L8 GABG :O3 L4 CE", 0xFFFD, dir, 4),
            Rendered("T300 L8 CDEC ::O3 L4 CE", 0xFFFF, dir, 4));
}

}  // namespace
