#pragma once
// Polling for what another thread (or process) brings about, for at most a given time.
#include <chrono>
#include <thread>

namespace tests {

// Waits until done() holds or `seconds` pass, looking every 5 ms; whether it held.
template <class Condition>
bool WaitFor(Condition done, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tests
