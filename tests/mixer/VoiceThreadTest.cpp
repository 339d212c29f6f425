// Voices changed, reloaded and destroyed on one thread while another mixes, as the timer and
// audio threads do.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/mixer/MixerFixture.h"

namespace {

class MixWhileControlling : public MixerFixture {
 protected:
  ~MixWhileControlling() override {
    if (m_mixing.joinable()) StopMixing();
  }
  // Mixes on a thread of its own until stopped, like the audio callback.
  void StartMixing() {
    m_mixing = std::thread([this] {
      std::vector<float> out(2 * 256);
      while (!m_stop.load()) {
        m_mixer->Mix(out);
        for (const float s : out) {
          if (!(s >= -1.0f && s <= 1.0f)) m_badSample.store(true);
        }
        m_passes.fetch_add(1);
      }
    });
  }
  void StopMixing() {
    m_stop.store(true);
    m_mixing.join();
  }
  void WaitForPasses(int count) {
    const int target = m_passes.load() + count;
    while (m_passes.load() < target) std::this_thread::yield();
  }

  std::thread m_mixing;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_badSample{false};
  std::atomic<int> m_passes{0};
};

TEST_F(MixWhileControlling, ControlsChangedWhileMixingAreRaceFree) {
  std::vector<MixerVoice*> voices;
  for (int i = 0; i < 16; ++i) {
    voices.push_back(&MakeVoice(Sine(200.0 + 50 * i, 44100, 4410), 1 + i % 2, 44100));
  }
  StartMixing();
  for (int round = 0; round < 400; ++round) {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      MixerVoice& v = *voices[i];
      if (v.GetStatus().playing) v.Stop();
      v.SetVolume(-static_cast<std::int32_t>((round * 37 + i) % 3000));
      v.SetPan(static_cast<std::int32_t>((round * 101 + i * 977) % 20001) - 10000);
      v.SetFrequency(static_cast<std::uint32_t>(2000 + (round * 7919 + i * 104729) % 198000));
      v.SetPosition(static_cast<std::uint64_t>(round % 7) * 300 % v.Frames());
      v.Play((round + i) % 5 == 0);
    }
    if (round % 50 == 0) WaitForPasses(1);
  }
  WaitForPasses(2);
  StopMixing();
  EXPECT_FALSE(m_badSample.load());
  EXPECT_GT(m_passes.load(), 0);
}

TEST_F(MixWhileControlling, VoicesReloadedAndDestroyedWhileTheMixerReadsThem) {
  const auto first = Sine(440.0, 44100, 2000);
  const auto second = Sine(660.0, 44100, 2000);
  StartMixing();
  for (int round = 0; round < 200; ++round) {
    auto voice = MixerVoice::Create(m_mixer, SampleFormat{1, 16}, first.size(), 44100);
    ASSERT_NE(voice, nullptr);
    voice->Play(true);  // silent until given samples
    voice->SetSamples(BytesOf(first));
    if (round % 20 == 0) WaitForPasses(1);
    // New levels replace the old under the mixer's feet, then the voice goes while it plays.
    voice->SetSamples(BytesOf(second));
    voice.reset();
  }
  StopMixing();
  EXPECT_FALSE(m_badSample.load());
  EXPECT_FALSE(m_mixer->AnyPlaying());
}

// A voice's copies are made on the control thread as it goes to new frequencies, while the mixer
// reads the copies made before from another voice of the same samples (they share them).
TEST_F(MixWhileControlling, CopiesMadeWhileTheMixerReadsTheOnesMadeBefore) {
  const auto samples = Sine(300.0, 44100, 30011, 0.3);
  MixerVoice& playing = MakeVoice(samples, 1, 44100);
  MixerVoice& rising = MakeVoice(samples, 1, 44100);
  playing.SetFrequency(90000);
  playing.Play(true);
  StartMixing();
  for (std::uint32_t frequency = 30000; frequency <= kHighestFrequency;
       frequency = frequency * 3 / 2) {
    rising.SetFrequency(frequency);
    rising.Play(true);
    playing.SetFrequency(frequency / 2 + 1);
    WaitForPasses(1);
  }
  WaitForPasses(2);
  StopMixing();
  EXPECT_FALSE(m_badSample.load());
  EXPECT_TRUE(rising.GetStatus().playing);
}

}  // namespace
