#pragma once
// The lock the window and the playback clock share. Taken in the order asked for (first come,
// first served), so the timer callback waits for at most the one hold ahead of it: std::mutex
// lets a thread that takes it back to back starve the clock, which then drops its deadlines.
// Holds are short (a swap, a tick); a waiter sleeps in the kernel rather than spinning.
#include <atomic>
#include <cstdint>

class TicketLock {
 public:
  void lock() {
    const std::uint32_t ticket = m_next.fetch_add(1, std::memory_order_relaxed);
    for (std::uint32_t serving = m_serving.load(std::memory_order_acquire); serving != ticket;
         serving = m_serving.load(std::memory_order_acquire)) {
      m_serving.wait(serving, std::memory_order_acquire);
    }
  }
  void unlock() {
    m_serving.fetch_add(1, std::memory_order_release);
    m_serving.notify_all();
  }

 private:
  std::atomic<std::uint32_t> m_next{0};
  std::atomic<std::uint32_t> m_serving{0};
};
