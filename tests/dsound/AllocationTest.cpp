// Nothing is allocated while playing: mixing and every control call of a restart, counted by a
// replaced global operator new.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/dsound/OfflineFixture.h"

namespace {
std::atomic<long> g_allocations{0};
}

// The replaced operator new takes its memory from malloc, so free is its matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST_F(OfflineFixture, PlayingAllocatesNothing) {
  std::vector<IDirectSoundBuffer*> voices;
  for (int i = 0; i < 16; ++i)
    voices.push_back(MakeBuffer(Sine(300.0, 44100, 44100), static_cast<WORD>(i % 2 + 1), 44100));
  std::vector<float> out(2 * 768);
  const long before = g_allocations.load();
  for (int call = 0; call < 200; ++call) {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      if ((call + static_cast<int>(i)) % 7 != 0) continue;
      IDirectSoundBuffer* v = voices[i];
      DWORD status = 0;
      v->GetStatus(&status);
      if (status & DSBSTATUS_PLAYING) v->Stop();
      v->SetVolume(-15);
      v->SetPan(static_cast<LONG>(i) * 500 - 4000);
      v->SetFrequency(static_cast<DWORD>(2792 * (1 + call % 60)));
      v->SetCurrentPosition(0);
      v->Play(0, 0, i == 3 ? DSBPLAY_LOOPING : 0);
    }
    m_offline.Render(out);
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_TRUE(m_offline.AnyPlaying());
}

// Every kind of read the mixer makes, as notes change: the upsampled copy, the copy at the
// output rate, the fast bus at every level up to the highest frequency, and the limiter at work
// (sixteen voices at full volume sum far over full scale).
TEST_F(OfflineFixture, PlayingAtEveryRateAllocatesNothing) {
  std::vector<IDirectSoundBuffer*> voices;
  for (int i = 0; i < 16; ++i)
    voices.push_back(MakeBuffer(Sine(300.0, 44100, 44100, 0.9), 1, 44100));
  std::vector<float> out(2 * 768);
  const long before = g_allocations.load();
  for (int call = 0; call < 120; ++call) {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      IDirectSoundBuffer* v = voices[i];
      const auto step = static_cast<DWORD>(call) + static_cast<DWORD>(i);
      v->SetFrequency(step % 9 == 0 ? 48000
                                    : std::min<DWORD>(2792u << (step % 12), DSBFREQUENCY_MAX));
      v->SetCurrentPosition(0);
      v->Play(0, 0, DSBPLAY_LOOPING);
    }
    m_offline.Render(out);
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
