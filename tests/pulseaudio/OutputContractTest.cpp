// Every real-time output keeps the same four promises (platform/mixer/AudioOutput.h), checked here
// through the contract alone, one table row per output: PulseAudio against a server of the test's
// own, SDL2 on its dummy driver (which pulls as a sound card would, and plays nowhere).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mixer/AudioOutput.h"
#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/pulseaudio/PulseAudioOutput.h"
#include "platform/sdlaudio/SdlAudioOutput.h"
#include "tests/dsound/ScopedEnv.h"
#include "tests/e2e/Harness.h"
#include "tests/support/WaitFor.h"

namespace {

using tests::WaitFor;

struct OutputKind {
  const char* name;
  bool needsServer;
  std::unique_ptr<AudioOutput> (*open)(std::shared_ptr<SoftwareMixer> mixer);
};

const OutputKind kOutputs[] = {
    {"PulseAudio", true,
     [](std::shared_ptr<SoftwareMixer> mixer) -> std::unique_ptr<AudioOutput> {
       return PulseAudioOutput::Open(std::move(mixer));
     }},
    {"Sdl", false,
     [](std::shared_ptr<SoftwareMixer> mixer) -> std::unique_ptr<AudioOutput> {
       return SdlAudioOutput::Open(std::move(mixer), "dummy");
     }},
};

// Longer than any output takes to notice it has been idle, with room for a loaded machine.
constexpr double kIdleWithin = 2.0 * AudioOutput::kIdleSeconds + 2.0;

class OutputContract : public ::testing::TestWithParam<OutputKind> {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "output_contract_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) s_application = new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    if (GetParam().needsServer) {
      if (const QString missing = e2e::MissingTool({"pulseaudio"}); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
      const std::optional<QString> failed = m_server.emplace().Start();
      ASSERT_FALSE(failed) << failed->toStdString();
      QProcessEnvironment client;
      m_server->AddClientEnvironment(client);
      for (const QString& key : client.keys()) {
        const std::string& name = m_names.emplace_back(key.toStdString());
        m_environment.push_back(
            std::make_unique<ScopedEnv>(name.c_str(), client.value(key).toStdString()));
      }
    }
    m_output = GetParam().open(m_mixer);
    ASSERT_NE(m_output, nullptr) << GetParam().name << " did not open";
  }

  void TearDown() override {
    m_output.reset();
    m_server.reset();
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
    return WaitFor([&] { return m_output->Pulls() > before + 2; }, 3.0);
  }
  bool PullsHaveStopped() const {
    const std::uint64_t before = m_output->Pulls();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return m_output->Pulls() == before;
  }

  static inline QCoreApplication* s_application = nullptr;
  std::deque<std::string> m_names;  // where each variable's name stays while it is set
  std::vector<std::unique_ptr<ScopedEnv>> m_environment;
  std::optional<e2e::SoundServer> m_server;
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

  ASSERT_TRUE(WaitFor([&] { return m_output->Idle(); }, kIdleWithin)) << "never went idle";
  EXPECT_TRUE(PullsHaveStopped()) << "still pulled while idle";

  voice->SetPosition(0);
  voice->Play(false);
  EXPECT_TRUE(WaitFor([&] { return !m_output->Idle(); }, 1.0)) << "a start did not wake it";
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

INSTANTIATE_TEST_SUITE_P(EveryOutput, OutputContract, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<OutputKind>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
