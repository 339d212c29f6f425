#pragma once
// The lock the window and the playback clock share. Taken in the order asked for (first come,
// first served), so the timer callback waits for at most the one hold ahead of it: std::mutex
// lets a thread that takes it back to back starve the clock, which then drops its deadlines.
// Holds are short (a swap, a tick); a waiter sleeps in the kernel rather than spinning.
// On Windows it sleeps in WaitOnAddress: MinGW's std::atomic wait (a pool of condition
// variables) can miss a wake-up and leave the waiter asleep for good.
#include <atomic>
#include <cstdint>

#if defined(_WIN32)
#include "platform/win32/WinTypes.h"
#endif

class TicketLock {
 public:
  void lock() {
    const std::uint32_t ticket = m_next.fetch_add(1, std::memory_order_relaxed);
    for (std::uint32_t serving = m_serving.load(std::memory_order_acquire); serving != ticket;
         serving = m_serving.load(std::memory_order_acquire)) {
      Wait(serving);
    }
  }
  void unlock() {
    m_serving.fetch_add(1, std::memory_order_release);
    WakeAll();
  }

 private:
#if defined(_WIN32)
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  void Wait(std::uint32_t seen) {
    WaitOnAddress(reinterpret_cast<volatile void*>(&m_serving), &seen, sizeof seen, INFINITE);
  }
  void WakeAll() { WakeByAddressAll(reinterpret_cast<void*>(&m_serving)); }
#else
  void Wait(std::uint32_t seen) { m_serving.wait(seen, std::memory_order_acquire); }
  void WakeAll() { m_serving.notify_all(); }
#endif

  std::atomic<std::uint32_t> m_next{0};
  std::atomic<std::uint32_t> m_serving{0};
};
