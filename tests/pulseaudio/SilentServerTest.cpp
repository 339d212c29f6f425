// A sound server that takes the connection and never answers (hung, or stopped with SIGSTOP: the
// kernel still queues connections on its socket) must not keep the program from starting: the
// device either opens through another output or is reported missing, in a few seconds.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/pulseaudio/DeviceInChild.h"
#include "tests/support/TempDir.h"

namespace {

using namespace devicetest;

// A unix socket that listens and never accepts: every connection is taken by the kernel and
// never answered.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    path.copy(address.sun_path, path.size());
    m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    m_listening = m_fd >= 0 &&
                  ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_fd, 64) == 0;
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

TEST(SilentSoundServer, TheDeviceOpensOrIsReportedMissingInsteadOfWaiting) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string socket = (dir.Path() / "native").string();
  SilentServer server(socket);
  ASSERT_TRUE(server.Listening());
  const int outcome = MakeDeviceInChild([&] {
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    ::setenv("HOME", dir.Path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  });
  ASSERT_NE(outcome, kKilled) << "still waiting for the server after the deadline";
  EXPECT_TRUE(outcome == kOpened || outcome == kNoDriver) << "child ended with " << outcome;
}

}  // namespace
