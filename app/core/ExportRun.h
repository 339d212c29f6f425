#pragma once
// One export of the window's song, rendered on a thread of its own by the same code as
// orvel-render, so that the window (and playback) go on meanwhile; both windows show it. A
// cancelled or failed export leaves no file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "render/RenderLength.h"

// What one export renders, and where.
struct ExportJob {
  std::string song;  // code page 932 bytes
  std::int32_t channels = 4;
  std::string profileName;  // the settings file whose voices are loaded
  std::string path;         // the audio file, its type by its suffix (UTF-8 on Windows)
  RenderLength length;
  std::uint16_t audibleChannels = 0xFFFF;
};

enum class ExportEnd { Written, Cancelled, Failed };

struct ExportOutcome {
  ExportEnd end = ExportEnd::Failed;
  int systemError = 0;  // Failed: the system's code, 0 when it was not the system's failure
};

class ExportRun {
 public:
  ExportRun() = default;
  ~ExportRun();  // cancels a running export and waits for it
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // Starts rendering the job; ended is called on the worker once the outcome is there (a window
  // posts itself a message from it, then calls Join). False when an export is already running.
  bool Start(ExportJob job, std::function<void()> ended);
  void Cancel() { m_cancel = true; }
  bool Running() const { return m_thread.joinable(); }
  // Waits for the worker (at once after `ended`) and gives the outcome.
  ExportOutcome Join();
  // Timer calls rendered so far, and the calls the render is expected to take (0 while unknown).
  std::int64_t CallsDone() const { return m_calls.load(std::memory_order_relaxed); }
  std::int64_t CallsExpected() const { return m_expected.load(std::memory_order_relaxed); }

 private:
  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  std::atomic<std::int64_t> m_calls{0};
  std::atomic<std::int64_t> m_expected{0};
  std::mutex m_mutex;
  ExportOutcome m_outcome;
};

// The progress shown for calls done of expected, in per mille (0 while the length is unknown).
int ExportProgressPerMille(std::int64_t done, std::int64_t expected);
// The progress box appears only for an export that takes longer than this.
inline constexpr int kExportProgressDelayMs = 300;
