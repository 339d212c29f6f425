// A mixer still being pulled while the program exits (an output the program never closed): the
// tables the audio thread reads must outlive every static object that exit destroys. The address
// and thread sanitizers see a read of freed or racing memory here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "tests/mixer/MixerFixture.h"

namespace {

std::atomic<int> g_passes{0};

[[noreturn]] void ExitWhileMixing() {
  // Never freed, as by a program that exits with its device open; still reachable from here, so
  // the leak checker does not count them.
  static auto* const mixer =
      new std::shared_ptr<SoftwareMixer>(std::make_shared<SoftwareMixer>(48000, 200000));
  static const auto samples = Sine(440.0, 44100, 4410, 0.5);
  static MixerVoice* const voice =
      MixerVoice::Create(*mixer, SampleFormat{1, 16}, samples.size(), 44100).release();
  voice->SetSamples(BytesOf(samples));
  voice->SetFrequency(75136);  // pitched: every frame reads the kernel tables
  voice->Play(true);
  std::thread([m = mixer->get()] {
    std::vector<float> out(2 * 256);
    for (;;) {
      m->Mix(out);
      g_passes.fetch_add(1);
    }
  }).detach();
  while (g_passes.load() < 20) std::this_thread::yield();
  std::exit(0);
}

TEST(MixerAtExit, MixingGoesOnWhileTheProgramExits) {
  EXPECT_EXIT(ExitWhileMixing(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
