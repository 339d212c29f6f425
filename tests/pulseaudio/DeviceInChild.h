#pragma once
// The program's sound device made in a child process, so that a test can end a hang: a sound
// server that never answers must not hold the choice of output for long.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/dsound/DirectSound.h"
#include "platform/output/RealtimeDirectSound.h"

namespace devicetest {

// Far beyond the few seconds the choice may take, far below what SDL's PulseAudio driver (and
// ALSA's PulseAudio plugin) wait for an answer: only there for the test not to hang.
constexpr auto kDeadline = std::chrono::seconds(15);

// The child's exit codes; kKilled when it was still waiting at the deadline.
constexpr int kOpened = 10;
constexpr int kNoDriver = 11;
constexpr int kOther = 12;
constexpr int kKilled = -1;

// The program's choice with its waits made short: the server that never answers is given up
// after half a second, and the whole choice after a second and a half.
inline const RealtimeDevicePeriods kShortDevicePeriods{
    std::chrono::milliseconds(1500), std::chrono::milliseconds(500), {0.3, 500, 100}};

// The child runs prepare (its environment), then makes the device as the program does.
inline int MakeDeviceInChild(const std::function<void()>& prepare,
                             const RealtimeDevicePeriods& periods = kShortDevicePeriods) {
  const pid_t child = ::fork();
  if (child == 0) {
    prepare();
    ::unsetenv("SDL_AUDIODRIVER");  // the program's own choice, as a desktop starts it
    IDirectSound* device = nullptr;
    const HRESULT result = CreateRealtimeDirectSound(&device, periods);
    if (device != nullptr) device->Release();
    ::_exit(result == DS_OK ? kOpened : result == DSERR_NODRIVER ? kNoDriver : kOther);
  }
  if (child < 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return kKilled;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

}  // namespace devicetest
