// A sound server that takes the connection and never answers (hung, or stopped with SIGSTOP: the
// kernel still queues connections on its socket) must not keep the program from starting: the
// device either opens through another output or is reported missing, in a few seconds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/dsound/DirectSound.h"
#include "platform/output/RealtimeDirectSound.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond the few seconds the choice may take, far below what SDL's PulseAudio driver (and
// ALSA's PulseAudio plugin) wait for an answer: only there for the test not to hang.
constexpr auto kDeadline = std::chrono::seconds(15);

// Exit codes of the child that makes the device.
constexpr int kOpened = 10;
constexpr int kNoDriver = 11;
constexpr int kOther = 12;

// A unix socket that listens and never accepts: every connection is taken by the kernel and
// never answered.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) {
    m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    path.copy(address.sun_path, path.size());
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fd, 64) != 0)
      return;
    m_listening = true;
  }
  ~SilentServer() {
    if (m_fd >= 0) ::close(m_fd);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool Listening() const { return m_listening; }

 private:
  int m_fd = -1;
  bool m_listening = false;
};

// Makes the program's device in a child process (so a hang can be ended) against the server at
// `server`; the child's exit code, or -1 when it had to be killed at the deadline.
int MakeDeviceAgainst(const std::string& server, const std::string& home) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("PULSE_SERVER", ("unix:" + server).c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    ::unsetenv("SDL_AUDIODRIVER");  // the program's own choice, as a desktop starts it
    IDirectSound* device = nullptr;
    const HRESULT result = CreateRealtimeDirectSound(&device);
    if (device != nullptr) device->Release();
    ::_exit(result == DS_OK ? kOpened : result == DSERR_NODRIVER ? kNoDriver : kOther);
  }
  if (child < 0) return -2;
  const auto deadline = Clock::now() + kDeadline;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(SilentSoundServer, TheDeviceOpensOrIsReportedMissingInsteadOfWaiting) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string socket = (dir.Path() / "native").string();
  SilentServer server(socket);
  ASSERT_TRUE(server.Listening());
  const int outcome = MakeDeviceAgainst(socket, dir.Path().string());
  ASSERT_NE(outcome, -1) << "still waiting for the server after the deadline";
  EXPECT_TRUE(outcome == kOpened || outcome == kNoDriver) << "child ended with " << outcome;
}

}  // namespace
