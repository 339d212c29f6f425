// Control calls on one thread while another mixes, as the timer and audio threads do.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/dsound/OfflineFixture.h"

namespace {

// Renders the offline device on a second thread while the test thread issues buffer calls. The
// threads share the device and three atomics: the stop request, a flag for samples out of range
// and a count of finished passes. A test starts the mixing, makes its calls, waits for passes so
// that the two really overlap, then stops and reads the results. StopMixing must come before the
// fixture is destroyed, as destroying a joinable std::thread ends the program.
class MixWhileControlling : public OfflineFixture {
 protected:
  // Mixes on a thread of its own until stopped, like the audio callback.
  void StartMixing() {
    m_mixer = std::thread([this] {
      std::vector<float> out(2 * 256);
      while (!m_stop.load()) {
        m_offline.Render(out);
        for (const float s : out) {
          // Written as a negated range test so that NaN, which fails every comparison, counts as
          // bad too.
          if (!(s >= -1.0f && s <= 1.0f)) m_badSample.store(true);
        }
        m_passes.fetch_add(1);
      }
    });
  }
  void StopMixing() {
    m_stop.store(true);
    m_mixer.join();
  }
  void WaitForPasses(int count) {
    // A pass already under way counts: a count of 1 may see only its end, while 2 guarantees a
    // whole pass begun after the call. Without a running mixer this never returns.
    const int target = m_passes.load() + count;
    while (m_passes.load() < target) std::this_thread::yield();
  }

  std::thread m_mixer;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_badSample{false};
  std::atomic<int> m_passes{0};
};

TEST_F(MixWhileControlling, RestartsAndStopsFromAnotherThreadAreRaceFree) {
  std::vector<IDirectSoundBuffer*> voices;
  for (int i = 0; i < 16; ++i)
    voices.push_back(MakeBuffer(Sine(200.0 + 50 * i, 44100, 4410), 1, 44100));
  StartMixing();
  for (int round = 0; round < 400; ++round) {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      IDirectSoundBuffer* v = voices[i];
      DWORD status = 0;
      v->GetStatus(&status);
      // A plain voice can end between the two calls, so Stop may also reach one that is no longer
      // playing.
      if (status & DSBSTATUS_PLAYING) v->Stop();
      // The sum is unsigned, so it is cast before the sign changes: round 100, voice 3 gives 3703
      // % 3000 = 703, thus -703.
      v->SetVolume(-static_cast<LONG>((round * 37 + i) % 3000));
      v->SetPan(static_cast<LONG>((round * 101 + i * 977) % 20001) - 10000);
      v->SetFrequency(static_cast<DWORD>(2000 + (round * 7919 + i * 104729) % 198000));
      v->SetCurrentPosition(0);
      v->Play(0, 0, (round + i) % 5 == 0 ? DSBPLAY_LOOPING : 0);
    }
    if (round % 50 == 0) WaitForPasses(1);
  }
  WaitForPasses(2);
  StopMixing();
  EXPECT_FALSE(m_badSample.load());
  EXPECT_GT(m_passes.load(), 0);
}

TEST_F(MixWhileControlling, ReleaseAndReloadWhileTheMixerReadsThem) {
  const WAVEFORMATEX format = PcmFormat(1, 44100, 16);
  const auto samples = Sine(440.0, 44100, 2000);
  StartMixing();
  for (int round = 0; round < 200; ++round) {
    const DSBUFFERDESC desc = SecondaryDesc(format, static_cast<DWORD>(samples.size() * 2));
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    LPVOID part1 = nullptr;
    DWORD bytes1 = 0;
    ASSERT_EQ(buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    std::memcpy(part1, samples.data(), bytes1);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);  // plays silence until unlocked
    ASSERT_EQ(buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);
    if (round % 20 == 0) WaitForPasses(1);
    // Written again while playing: the new levels replace the old under the mixer's feet.
    ASSERT_EQ(buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    ASSERT_EQ(buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);
    // Looping, the voice would not end by itself: Release has to take it out of the mix, as
    // AnyPlaying confirms below.
    EXPECT_EQ(buffer->Release(), 0u);
  }
  StopMixing();
  EXPECT_FALSE(m_badSample.load());
  EXPECT_FALSE(m_offline.AnyPlaying());
}

}  // namespace
