#pragma once
// Every real-time output keeps the same four promises (platform/mixer/AudioOutput.h), checked
// through the contract alone, one table row per output. Each test program that includes this
// gives its rows (kOutputs) and what a row needs around it (PrepareOutput, EndOutput).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "tests/support/WaitFor.h"

namespace contract {

struct OutputKind {
  const char* name;
  std::unique_ptr<AudioOutput> (*open)(std::shared_ptr<SoftwareMixer> mixer);
};

// Defined by the program: makes ready what the output needs (a sound server, say); a reason to
// skip when that cannot be had here, or an empty string to go on.
std::string PrepareOutput(const OutputKind& kind);
// Ends what PrepareOutput started.
void EndOutput(const OutputKind& kind);

// Longer than any output takes to notice it has been idle, with room for a loaded machine.
constexpr double kIdleWithin = 2.0 * AudioOutput::kIdleSeconds + 2.0;

class OutputContract : public ::testing::TestWithParam<OutputKind> {
 protected:
  void SetUp() override {
    if (const std::string skip = PrepareOutput(GetParam()); !skip.empty()) GTEST_SKIP() << skip;
    m_output = GetParam().open(m_mixer);
    ASSERT_NE(m_output, nullptr) << GetParam().name << " did not open";
  }

  void TearDown() override {
    m_output.reset();
    EndOutput(GetParam());
  }

  // A short quiet tone that plays once.
  std::unique_ptr<MixerVoice> Tone() {
    constexpr std::size_t frames = AudioOutput::kRate / 10;
    auto voice = MixerVoice::Create(m_mixer, SampleFormat{1, 16}, frames, AudioOutput::kRate);
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) samples[i] = (i / 50) % 2 == 0 ? 3000 : -3000;
    voice->SetSamples({reinterpret_cast<const std::uint8_t*>(samples.data()), 2 * frames});
    return voice;
  }

  bool PullsGoOn() const {
    const std::uint64_t before = m_output->Pulls();
    return tests::WaitFor([&] { return m_output->Pulls() > before + 2; }, 3.0);
  }
  bool PullsHaveStopped() const {
    const std::uint64_t before = m_output->Pulls();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return m_output->Pulls() == before;
  }

  std::shared_ptr<SoftwareMixer> m_mixer =
      std::make_shared<SoftwareMixer>(AudioOutput::kRate, 200000);
  std::unique_ptr<AudioOutput> m_output;
};

// Pulled on a thread of its own, idle once nothing sounds, woken by a start.
TEST_P(OutputContract, PullsOnItsOwnThreadGoesIdleAndWakesOnAStart) {
  auto voice = Tone();
  voice->Play(false);
  ASSERT_TRUE(PullsGoOn()) << "the mixer is not pulled while a voice plays";
  EXPECT_TRUE(m_output->LastPullOffThisThread()) << "pulled on the caller's thread";

  ASSERT_TRUE(tests::WaitFor([&] { return m_output->Idle(); }, kIdleWithin)) << "never went idle";
  EXPECT_TRUE(PullsHaveStopped()) << "still pulled while idle";

  voice->SetPosition(0);
  voice->Play(false);
  EXPECT_TRUE(tests::WaitFor([&] { return !m_output->Idle(); }, 1.0)) << "a start did not wake it";
  EXPECT_TRUE(PullsGoOn()) << "not pulled again after a start";
  EXPECT_TRUE(m_output->LastPullOffThisThread());
}

// Stop ends the pulling for good: a voice that plays on, or starts, is not pulled any more,
// and a second Stop (the destructor's) is harmless.
TEST_P(OutputContract, StopsPullingWhenStopped) {
  auto voice = Tone();
  voice->Play(true);
  ASSERT_TRUE(PullsGoOn());
  m_output->Stop();
  EXPECT_TRUE(PullsHaveStopped()) << "pulled after Stop";
  voice->Stop();
  voice->Play(false);
  EXPECT_TRUE(PullsHaveStopped()) << "a start after Stop made it pull";
  m_output->Stop();
}

}  // namespace contract
