#pragma once
// A program started as a child of the test, to be signalled while it works: SIGINT, SIGTERM and
// SIGHUP at their default dispositions whatever the test runner gave us, standard input from
// /dev/null, its output into files. A child still running when this ends is killed and reaped.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/WaitFor.h"

extern char** environ;

namespace tests {

class SpawnedProcess {
 public:
  // program with its arguments (not through a shell); stdout and stderr into the files named.
  SpawnedProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outPath, const std::string& errPath) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&m_pid, program.c_str(), &files, &attributes, argv.data(), environ) != 0)
      m_pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
  }
  ~SpawnedProcess() {
    if (m_pid > 0 && !m_status) {
      ::kill(m_pid, SIGKILL);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
  }
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  // True while it has not ended (and been reaped here).
  bool Running() {
    Poll();
    return Started() && !m_status;
  }
  bool Signal(int signal) const { return Started() && ::kill(m_pid, signal) == 0; }
  // Its wait status once it has ended, within the time; nothing when it still runs.
  std::optional<int> Ended(double seconds) {
    WaitFor([this] { return !Running(); }, seconds);
    return m_status;
  }

 private:
  void Poll() {
    if (m_pid <= 0 || m_status) return;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
  }

  pid_t m_pid = -1;
  std::optional<int> m_status;
};

}  // namespace tests
