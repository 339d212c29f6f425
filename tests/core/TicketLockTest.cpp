// The state lock: exclusive, and first come first served, so a thread that takes it back to back
// cannot keep the timer callback waiting. Run under ThreadSanitizer (label "threads").
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app/core/TicketLock.h"

namespace {

TEST(TicketLock, HoldsAreExclusive) {
  TicketLock lock;
  long shared = 0;  // a plain variable: ThreadSanitizer reports any unguarded access
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        const std::lock_guard guard(lock);
        ++shared;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared, 4 * 20000);
}

TEST(TicketLock, AWaiterGetsInBeforeAGreedyHolderTakesItTwiceMore) {
  TicketLock lock;
  std::atomic<long> holds{0};
  std::atomic<bool> stop{false};
  // Works under the lock for a while and retakes it as soon as it lets it go, as a loop of
  // commands on the UI thread would: the pattern in which an unfair lock starves a waiter.
  std::thread greedy([&] {
    while (!stop.load()) {
      const std::lock_guard guard(lock);
      holds.fetch_add(1);
      const auto start = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(20)) {
      }
    }
  });
  while (holds.load() < 100) std::this_thread::yield();
  long worst = 0;
  for (int i = 0; i < 200; ++i) {
    const long before = holds.load();
    {
      const std::lock_guard guard(lock);
      // Ahead of us at most the hold in progress and the ticket its thread had already drawn.
      worst = std::max(worst, holds.load() - before);
    }
  }
  stop = true;
  greedy.join();
  EXPECT_LE(worst, 2);
}

}  // namespace
