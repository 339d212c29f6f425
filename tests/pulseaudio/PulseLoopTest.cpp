// The PulseAudio output's event loop on its own, without a server: what the client library
// relies on from any loop (descriptors, timers and deferred calls dispatched on the loop's thread
// under its lock, destroy callbacks) and that a change made by another thread reaches a poll
// that is already waiting.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/pulseaudio/PulseLoop.h"

namespace {

// What the callbacks saw, read under the loop's lock.
struct Seen {
  PulseLoop* loop = nullptr;
  int calls = 0;
  bool onLoopThread = true;
  int destroyed = 0;
  pa_io_event_flags_t flags{};
};

// Waits under the loop's lock (Signal from a callback wakes it) until done() holds, or gives up
// after a long while so that a failure ends the test instead of hanging it.
template <class Done>
bool WaitFor(PulseLoop& loop, Done done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  loop.Lock();
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < giveUp) {
    loop.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop.Lock();
    held = done();
  }
  loop.Unlock();
  return held;
}

struct timeval WallClockIn(int milliseconds) {
  struct timeval when {};
  gettimeofday(&when, nullptr);
  when.tv_usec += milliseconds * 1000;
  when.tv_sec += when.tv_usec / 1000000;
  when.tv_usec %= 1000000;
  return when;
}

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    loop = PulseLoop::Create();
    ASSERT_NE(loop, nullptr);
    seen.loop = loop.get();
    ASSERT_TRUE(loop->Start("LoopTest"));
  }
  pa_mainloop_api* Api() { return loop->Api(); }

  std::unique_ptr<PulseLoop> loop;
  Seen seen;
};

TEST_F(Loop, ADescriptorMadeReadableByAnotherThreadIsDispatchedOnTheLoopsThread) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  loop->Lock();
  pa_io_event* event = Api()->io_new(
      Api(), fds[0], PA_IO_EVENT_NULL,
      [](pa_mainloop_api*, pa_io_event* e, int fd, pa_io_event_flags_t flags, void* data) {
        auto* s = static_cast<Seen*>(data);
        char byte = 0;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        s->onLoopThread = s->onLoopThread && s->loop->InThread();
        s->flags = flags;
        ++s->calls;
        s->loop->Api()->io_enable(e, PA_IO_EVENT_NULL);  // once is enough
      },
      &seen);
  Api()->io_set_destroy(event, [](pa_mainloop_api*, pa_io_event*, void* data) {
    ++static_cast<Seen*>(data)->destroyed;
  });
  loop->Unlock();
  // The loop polls already, for nothing on this descriptor: enabling it must reach that poll.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  loop->Lock();
  EXPECT_EQ(seen.calls, 0);  // not asked for yet
  Api()->io_enable(event, PA_IO_EVENT_INPUT);
  loop->Unlock();
  EXPECT_TRUE(WaitFor(*loop, [&] { return seen.calls == 1; }));
  loop->Lock();
  EXPECT_TRUE(seen.onLoopThread);
  EXPECT_EQ(seen.flags, PA_IO_EVENT_INPUT);
  Api()->io_free(event);
  loop->Unlock();
  EXPECT_TRUE(WaitFor(*loop, [&] { return seen.destroyed == 1; }));
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Loop, ATimeEventFiresOnceUntilRestartedAndNotAtAllOnceFreed) {
  loop->Lock();
  const struct timeval soon = WallClockIn(5);
  pa_time_event* event = Api()->time_new(
      Api(), &soon,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* s = static_cast<Seen*>(data);
        s->onLoopThread = s->onLoopThread && s->loop->InThread();
        ++s->calls;
        s->loop->Signal();
      },
      &seen);
  while (seen.calls == 0) loop->Wait();
  loop->Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  loop->Lock();
  EXPECT_EQ(seen.calls, 1);
  const struct timeval again = WallClockIn(5);
  Api()->time_restart(event, &again);
  while (seen.calls == 1) loop->Wait();
  EXPECT_EQ(seen.calls, 2);
  // Restarted far ahead and freed: it never fires.
  const struct timeval later = WallClockIn(10);
  Api()->time_restart(event, &later);
  Api()->time_free(event);
  loop->Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  loop->Lock();
  EXPECT_EQ(seen.calls, 2);
  EXPECT_TRUE(seen.onLoopThread);
  loop->Unlock();
}

TEST_F(Loop, AnEnabledDeferredCallRunsAtEveryTurnUntilDisabled) {
  loop->Lock();
  pa_defer_event* event = Api()->defer_new(
      Api(),
      [](pa_mainloop_api* api, pa_defer_event* e, void* data) {
        auto* s = static_cast<Seen*>(data);
        if (++s->calls == 3) api->defer_enable(e, 0);
      },
      &seen);
  loop->Unlock();
  EXPECT_TRUE(WaitFor(*loop, [&] { return seen.calls >= 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  loop->Lock();
  EXPECT_EQ(seen.calls, 3);
  // Enabled again from this thread: the waiting poll is woken for it.
  Api()->defer_enable(event, 1);
  loop->Unlock();
  EXPECT_TRUE(WaitFor(*loop, [&] { return seen.calls >= 6; }));
  loop->Lock();
  Api()->defer_free(event);
  loop->Unlock();
}

TEST_F(Loop, StoppingCallsTheDestroyCallbacksOfWhatIsLeftAndEndsTheThread) {
  static std::atomic<int> destroyed{0};
  destroyed = 0;
  loop->Lock();
  pa_defer_event* defer = Api()->defer_new(
      Api(), [](pa_mainloop_api*, pa_defer_event*, void*) {}, nullptr);
  Api()->defer_enable(defer, 0);
  Api()->defer_set_destroy(defer, [](pa_mainloop_api*, pa_defer_event*, void*) { ++destroyed; });
  const struct timeval far = WallClockIn(60000);
  pa_time_event* time = Api()->time_new(
      Api(), &far, [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {}, nullptr);
  Api()->time_set_destroy(time, [](pa_mainloop_api*, pa_time_event*, void*) { ++destroyed; });
  loop->Unlock();
  loop->Stop();
  EXPECT_FALSE(loop->InThread());
  loop.reset();
  EXPECT_EQ(destroyed.load(), 2);
}

}  // namespace
