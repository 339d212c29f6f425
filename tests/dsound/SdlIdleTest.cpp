// The SDL2 output's stream, closed while nothing plays and opened again for a start, with the
// timer thread's starts racing the supervisor that does it: run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/sdlaudio/SdlAudioOutput.h"
#include "tests/dsound/ScopedEnv.h"
#include "tests/support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

// While nothing plays the stream is closed, as an open one costs CPU even carrying silence.
using Clock = std::chrono::steady_clock;

using tests::WaitFor;

// The program closes its stream after two seconds without a sound; the tests wait out a shorter
// period (still longer than the supervisor's look, a quarter of a second).
constexpr double kShortIdleSeconds = 0.4;
const auto kShortIdle =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kShortIdleSeconds));

struct IdleStream : ::testing::Test {
  IdleStream() : driver("SDL_AUDIODRIVER", "dummy") {}
  std::unique_ptr<MixerVoice> MakeVoice(std::size_t frames) {
    auto voice = MixerVoice::Create(mixer, SampleFormat{1, 16}, frames, 48000);
    const std::vector<std::int16_t> samples(frames, 8192);
    voice->SetSamples({reinterpret_cast<const std::uint8_t*>(samples.data()), 2 * frames});
    return voice;
  }
  ScopedEnv driver;
  std::shared_ptr<SoftwareMixer> mixer = std::make_shared<SoftwareMixer>(48000, 200000);
};

// Open from the start; closed once the idle period has passed after that with nothing playing; open
// again as a voice starts, which then plays all through: late by the opening, not cut.
TEST_F(IdleStream, ClosesWhileNothingPlaysAndOpensAgainForAStart) {
  auto output = SdlAudioOutput::Open(mixer, nullptr, kShortIdleSeconds);
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->StreamOpen());
  const auto opened = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return !output->StreamOpen(); }, 5.0));
  EXPECT_GE(Clock::now() - opened, kShortIdle);

  auto voice = MakeVoice(4800);  // 0.1 s
  voice->Play(false);
  ASSERT_TRUE(WaitFor([&] { return output->StreamOpen(); }, 1.0));
  EXPECT_EQ(output->Openings(), 2);
  // The mixer has pulled the voice to its end: it stopped by itself and went back to frame 0.
  ASSERT_TRUE(WaitFor([&] { return !voice->GetStatus().playing; }, 2.0));
  EXPECT_EQ(voice->GetStatus().frame, 0u);
}

// A voice that plays on keeps the stream open; once it stops, the stream closes.
TEST_F(IdleStream, StaysOpenWhileAVoicePlays) {
  auto output = SdlAudioOutput::Open(mixer, nullptr, kShortIdleSeconds);
  ASSERT_NE(output, nullptr);
  auto voice = MakeVoice(4800);
  voice->Play(true);
  std::this_thread::sleep_for(3 * kShortIdle);
  EXPECT_TRUE(output->StreamOpen());
  EXPECT_TRUE(voice->GetStatus().playing);
  voice->Stop();
  EXPECT_TRUE(WaitFor([&] { return !output->StreamOpen(); }, 5.0));
}

// Notes in quick succession, each short, with gaps: every start counts, so the stream stays open
// between them even when no voice happens to play as the supervisor looks.
TEST_F(IdleStream, ShortNotesWithGapsKeepItOpen) {
  auto output = SdlAudioOutput::Open(mixer, nullptr, kShortIdleSeconds);
  ASSERT_NE(output, nullptr);
  auto voice = MakeVoice(480);    // 10 ms
  for (int i = 0; i < 12; ++i) {  // three idle periods in all
    voice->Play(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(output->StreamOpen());
  EXPECT_EQ(output->Openings(), 1);  // never closed in between
}

// SDL's disk driver writes the stream to a file, and opening it again would start the file over:
// it stays open.
TEST_F(IdleStream, TheDiskDriverStaysOpen) {
  std::random_device seed;
  const fs::path file =
      fs::temp_directory_path() / ("orvel-sdl-idle-" + std::to_string(seed()) + ".raw");
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    auto output = SdlAudioOutput::Open(mixer, nullptr, kShortIdleSeconds);
    ASSERT_NE(output, nullptr);
    std::this_thread::sleep_for(3 * kShortIdle);
    EXPECT_TRUE(output->StreamOpen());
  }
  std::error_code ignored;
  fs::remove(file, ignored);
}

}  // namespace
