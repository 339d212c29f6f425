#include "platform/files/RemoveOnSignal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// A place holds one path. Only the one who moved it to busy touches its bytes: arming writes the
// path while it is busy, and the handler claims an armed place (armed -> busy) before reading it,
// so a place being disarmed and armed again is never read half-written.
enum PlaceState : int { kFree = 0, kBusy = 1, kArmed = 2 };

struct Place {
  std::atomic<int> state{kFree};
  char path[PATH_MAX]{};
};

// A few replacements run at once at most (an export, the song and the settings at close).
std::array<Place, 16> g_places;
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveArmedFiles(int signal) {
  const int savedErrno = errno;
  for (Place& place : g_places) {
    int armed = kArmed;
    if (place.state.compare_exchange_strong(armed, kBusy)) ::unlink(place.path);
  }
  // The disposition is the default again (SA_RESETHAND): the same signal now ends the process as
  // it would have without us, once this handler returns.
  ::raise(signal);
  errno = savedErrno;
}

void InstallHandlers() {
  for (const int signal : kSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0) continue;
    // Ignored (nohup) or somebody else's: theirs to decide.
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveArmedFiles;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int other : kSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

int ArmRemovalOnSignal(const std::string& path) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < g_places.size(); ++i) {
    Place& place = g_places[i];
    int free = kFree;
    if (!place.state.compare_exchange_strong(free, kBusy, std::memory_order_acquire)) continue;
    std::memcpy(place.path, path.c_str(), path.size() + 1);
    place.state.store(kArmed, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void DisarmRemovalOnSignal(int token) {
  if (token < 0 || static_cast<std::size_t>(token) >= g_places.size()) return;
  // Fails only when a handler has claimed the place: the process is ending, and it is the
  // handler's.
  int armed = kArmed;
  g_places[static_cast<std::size_t>(token)].state.compare_exchange_strong(armed, kFree);
}
