#pragma once
// A tiny spinlock for the few-instruction sections a control call or the mixer's state snapshot
// needs. It never sleeps, so the audio thread cannot be put to sleep by it.
#include <atomic>
#include <thread>

class SpinLock {
 public:
  void lock() noexcept {
    int spins = 0;
    while (m_flag.test_and_set(std::memory_order_acquire)) {
      while (m_flag.test(std::memory_order_relaxed)) {
        // The holder may have been preempted: give the core away after a short spin.
        if (++spins > 256) {
          std::this_thread::yield();
          spins = 0;
        }
      }
    }
  }
  bool try_lock() noexcept { return !m_flag.test_and_set(std::memory_order_acquire); }
  void unlock() noexcept { m_flag.clear(std::memory_order_release); }

 private:
  std::atomic_flag m_flag;
};
