#pragma once
// The song checker on a thread of its own, for the window: the newest text handed to it is
// checked, a check of an older one is abandoned at its next step, and stopping (at close) ends
// the thread within one step of the interpreter, however long the song.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/check/SongCheck.h"

class BackgroundCheck {
 public:
  // Called on the checker's thread with a finished check and the generation it was asked for.
  using Done = std::function<void(uint64_t generation, std::string bytes,
                                  std::vector<SongDiagnostic> diagnostics)>;

  BackgroundCheck(CheckLanguage language, Done done);
  ~BackgroundCheck();
  BackgroundCheck(const BackgroundCheck&) = delete;
  BackgroundCheck& operator=(const BackgroundCheck&) = delete;

  // Checks bytes next; a text not yet checked, or being checked, is overtaken.
  void Submit(uint64_t generation, std::string bytes, int32_t channelCount);
  // Ends the thread: a check in progress stops at its next step. Returns once the thread has
  // ended; later submissions are dropped.
  void Stop();
  bool Stopping() const { return m_quit.load(); }
  // Checks left part way because a newer text came or Stop was called.
  int64_t AbandonedChecks() const { return m_abandoned.load(); }

  // For tests: called on the checker's thread between the interpreter's steps.
  void SetStepHook(std::function<void()> hook);

 private:
  struct Job {
    uint64_t generation = 0;
    std::string bytes;
    int32_t channels = 0;
  };
  void Run();

  const CheckLanguage m_language;
  const Done m_done;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<Job> m_job;
  // The tests' hook, called at each step under its own lock.
  std::mutex m_hookMutex;
  std::atomic<bool> m_hasStepHook{false};
  std::function<void()> m_stepHook;
  std::atomic<bool> m_quit{false};
  std::atomic<uint64_t> m_latest{0};  // generation of the newest text submitted
  std::atomic<int64_t> m_abandoned{0};
  std::thread m_worker;
};
