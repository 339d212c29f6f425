// The PulseAudio output as the program uses it: a server of the test's own with a null sink,
// whose monitor is recorded, so what is checked is what the server actually played.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/pulseaudio/PulseAudioOutput.h"
#include "tests/dsound/ScopedEnv.h"
#include "tests/e2e/Harness.h"
#include "tests/pulseaudio/DeviceInChild.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr std::size_t Frames(int ms) { return static_cast<std::size_t>(kRate) * ms / 1000; }

using tests::WaitFor;

// The idle and retry periods made short, so the tests that wait them out are quick; the notes'
// tests keep the program's, under which a note played after a little silence must not be corked.
constexpr PulseAudioOutput::Periods kShortPeriods{0.3, 2000, 100};

class PulseOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pulseaudio_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) s_application = new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    if (const QString missing = MissingTool({"pulseaudio", "parec"}); !missing.isEmpty())
      GTEST_SKIP() << "needs " << missing.toStdString();
    ASSERT_TRUE(m_work.isValid());
    ASSERT_NO_FATAL_FAILURE(StartServer());
  }

  void TearDown() override { StopServer(); }

  // A server of the test's own, this process its client (the variables parec gets too), and its
  // monitor recorded from now on.
  void StartServer() {
    const std::optional<QString> failed = m_server.emplace().Start();
    ASSERT_FALSE(failed) << failed->toStdString();
    QProcessEnvironment client;
    m_server->AddClientEnvironment(client);
    for (const QString& key : client.keys()) {
      const std::string& name = m_names.emplace_back(key.toStdString());
      m_environment.push_back(
          std::make_unique<ScopedEnv>(name.c_str(), client.value(key).toStdString()));
    }
    const std::optional<QString> recording = m_recorder.emplace().Start(
        *m_server, m_work.filePath(QStringLiteral("monitor-%1.raw").arg(++m_servers)));
    ASSERT_FALSE(recording) << recording->toStdString();
  }

  void StopServer() {
    if (m_recorder) m_recorder->Stop();
    m_recorder.reset();
    m_server.reset();
  }

  // A mono 16-bit sine voice at the output's rate; two of them at the default amplitude stay
  // below full scale, so the limiter leaves them alone.
  std::unique_ptr<MixerVoice> SineVoice(double hz, int ms, double amplitude = 0.3) {
    const std::size_t frames = Frames(ms);
    auto voice = MixerVoice::Create(m_mixer, SampleFormat{1, 16}, frames, kRate);
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      samples[i] = static_cast<std::int16_t>(
          32767.0 * amplitude *
          std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    }
    voice->SetSamples({reinterpret_cast<const std::uint8_t*>(samples.data()), 2 * frames});
    return voice;
  }

  void RecordFor(int ms) {
    const std::size_t until = m_recorder->Update() + Frames(ms);
    ASSERT_TRUE(m_recorder->WaitForFrames(until)) << "the monitor stopped delivering";
  }

  static inline QCoreApplication* s_application = nullptr;
  QTemporaryDir m_work;
  std::deque<std::string> m_names;  // where each variable's name stays while it is set
  std::vector<std::unique_ptr<ScopedEnv>> m_environment;
  std::optional<SoundServer> m_server;
  std::optional<MonitorRecorder> m_recorder;
  int m_servers = 0;
  std::shared_ptr<SoftwareMixer> m_mixer = std::make_shared<SoftwareMixer>(kRate, 200000);
};

// Nothing to connect to: no output, at once, and the caller can try another.
TEST(PulseOutputWithoutServer, OpensNothing) {
  QTemporaryDir nowhere;
  ScopedEnv server("PULSE_SERVER", "unix:" + nowhere.filePath("no-socket").toStdString());
  auto mixer = std::make_shared<SoftwareMixer>(kRate, 200000);
  EXPECT_EQ(PulseAudioOutput::Open(mixer), nullptr);
}

// The first note after silence: the silence queued ahead of it is dropped, and the note plays
// whole from its first cycle at its pitch.
TEST_F(PulseOutput, AFirstNoteAfterSilenceDropsTheQueuedSilenceAndPlaysWhole) {
  auto output = PulseAudioOutput::Open(m_mixer);
  ASSERT_NE(output, nullptr);
  ASSERT_NO_FATAL_FAILURE(RecordFor(300));  // the queue is full of silence by now
  EXPECT_EQ(output->Flushes(), 0);
  auto voice = SineVoice(440.0, 300);
  const std::size_t started = m_recorder->Update();
  voice->Play(false);
  EXPECT_EQ(output->Flushes(), 1);
  ASSERT_NO_FATAL_FAILURE(RecordFor(600));
  const std::optional<std::size_t> onset = FirstLoudFrame(m_recorder->Samples(), started, 0.05f);
  ASSERT_TRUE(onset);
  // Its first 10 ms as loud as its middle: nothing of its start was cut.
  const double head = RmsDb(m_recorder->Samples(), *onset, Frames(10));
  const double middle = RmsDb(m_recorder->Samples(), *onset + Frames(100), Frames(100));
  EXPECT_NEAR(head, middle, 1.0);
  EXPECT_NEAR(PitchOf(m_recorder->Samples(), *onset + Frames(20), Frames(200), 300.0, 1000.0),
              440.0, 1.0);
  // And it lasts what it lasts: 300 ms, then silence.
  EXPECT_GT(RmsDb(m_recorder->Samples(), *onset + Frames(280), Frames(15)), middle - 1.0);
  EXPECT_LT(RmsDb(m_recorder->Samples(), *onset + Frames(320), Frames(50)), -80.0);
}

// A note that starts while another sounds drops nothing: the sounding one goes on without a gap.
TEST_F(PulseOutput, ANoteStartedWhileAnotherSoundsDropsNothing) {
  auto output = PulseAudioOutput::Open(m_mixer);
  ASSERT_NE(output, nullptr);
  ASSERT_NO_FATAL_FAILURE(RecordFor(200));
  auto low = SineVoice(200.0, 1000);  // a period of 5 ms, the window below
  auto high = SineVoice(660.0, 300);
  const std::size_t started = m_recorder->Update();
  low->Play(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  high->Play(false);
  EXPECT_EQ(output->Flushes(), 1);  // the first note's only
  ASSERT_NO_FATAL_FAILURE(RecordFor(1200));
  const std::optional<std::size_t> onset = FirstLoudFrame(m_recorder->Samples(), started, 0.05f);
  ASSERT_TRUE(onset);
  // Every 5 ms of the low note's second as loud as before: no gap where the high one came in.
  const double level = RmsDb(m_recorder->Samples(), *onset + Frames(100), Frames(100));
  for (int ms = 10; ms < 980; ms += 5) {
    ASSERT_GT(RmsDb(m_recorder->Samples(), *onset + Frames(ms), Frames(5)), level - 3.0)
        << "a gap " << ms << " ms into the low note";
  }
}

// Idle: corked after a couple of seconds of silence, so nothing is pulled; a start uncorks it and
// plays.
TEST_F(PulseOutput, CorkedWhileIdleAndUncorkedByAStart) {
  auto output = PulseAudioOutput::Open(m_mixer, nullptr, kShortPeriods);
  ASSERT_NE(output, nullptr);
  EXPECT_FALSE(output->Corked());
  ASSERT_TRUE(WaitFor([&] { return output->Corked(); }, 5.0));
  const std::uint64_t pulls = output->Pulls();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(output->Pulls(), pulls);

  auto voice = SineVoice(330.0, 200);
  const std::size_t started = m_recorder->Update();
  voice->Play(false);
  EXPECT_FALSE(output->Corked());
  ASSERT_NO_FATAL_FAILURE(RecordFor(500));
  const std::optional<std::size_t> onset = FirstLoudFrame(m_recorder->Samples(), started, 0.05f);
  ASSERT_TRUE(onset);
  EXPECT_NEAR(PitchOf(m_recorder->Samples(), *onset + Frames(20), Frames(150), 200.0, 1000.0),
              330.0, 1.0);
}

// A voice that keeps playing keeps the stream going, silent stretches of the mix or not.
TEST_F(PulseOutput, NotCorkedWhileAVoicePlays) {
  auto output = PulseAudioOutput::Open(m_mixer, nullptr, kShortPeriods);
  ASSERT_NE(output, nullptr);
  auto voice = SineVoice(440.0, 100);
  voice->SetVolume(-10000);  // plays, but nothing is heard
  voice->Play(true);
  std::this_thread::sleep_for(std::chrono::duration<double>(3.0 * kShortPeriods.idleSeconds));
  EXPECT_FALSE(output->Corked());
  voice->Stop();
  EXPECT_TRUE(WaitFor([&] { return output->Corked(); }, 5.0));
}

// A server that goes away once the output has played (restarted, as desktops do on updates): the
// output finds the new one, and notes play there.
TEST_F(PulseOutput, FindsTheServerAgainWhenItComesBack) {
  auto output = PulseAudioOutput::Open(m_mixer, nullptr, kShortPeriods);
  ASSERT_NE(output, nullptr);
  StopServer();
  // Gone for a while, long enough for the output to miss it more than once.
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * kShortPeriods.retryMs));
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::uint64_t pulls = output->Pulls();
  ASSERT_TRUE(WaitFor([&] { return output->Pulls() > pulls; }, 5.0))
      << "the output did not come back to the new server";

  auto voice = SineVoice(440.0, 300);
  const std::size_t started = m_recorder->Update();
  voice->Play(false);
  ASSERT_NO_FATAL_FAILURE(RecordFor(600));
  const std::optional<std::size_t> onset = FirstLoudFrame(m_recorder->Samples(), started, 0.05f);
  ASSERT_TRUE(onset) << "nothing sounded on the new server";
  EXPECT_NEAR(PitchOf(m_recorder->Samples(), *onset + Frames(20), Frames(200), 300.0, 1000.0),
              440.0, 1.0);
}

// A real server stopped with SIGSTOP, as a frozen one: the program's device is made or reported
// missing in a few seconds instead of waiting for it.
TEST_F(PulseOutput, AStoppedServerDoesNotHoldTheChoiceOfOutput) {
  const qint64 daemon = m_server->Pid();
  ASSERT_GT(daemon, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(daemon), SIGSTOP), 0);
  // The child finds the server through this process's environment, set by the fixture.
  const int outcome = devicetest::MakeDeviceInChild([] {});
  ::kill(static_cast<pid_t>(daemon), SIGCONT);
  ASSERT_NE(outcome, devicetest::kKilled) << "still waiting for the server after the deadline";
  EXPECT_TRUE(outcome == devicetest::kOpened || outcome == devicetest::kNoDriver)
      << "child ended with " << outcome;
}

}  // namespace
