#include "app/check/BackgroundCheck.h"

BackgroundCheck::BackgroundCheck(CheckLanguage language, Done done)
    : m_language(language), m_done(std::move(done)) {
  m_worker = std::thread([this] { Run(); });
}

BackgroundCheck::~BackgroundCheck() { Stop(); }

void BackgroundCheck::Submit(uint64_t generation, std::string bytes, int32_t channelCount) {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit.load()) return;
    m_job = Job{generation, std::move(bytes), channelCount};
    m_latest.store(generation);
  }
  m_wake.notify_one();
}

void BackgroundCheck::Stop() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_quit.store(true);
  }
  m_wake.notify_one();
  if (m_worker.joinable()) m_worker.join();
}

void BackgroundCheck::SetStepHook(std::function<void()> hook) {
  // Waits for a step in the hook to end, so that the hook's owner may go once this returns.
  const std::lock_guard<std::mutex> lock(m_hookMutex);
  m_hasStepHook = static_cast<bool>(hook);
  m_stepHook = std::move(hook);
}

void BackgroundCheck::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_quit.load() || m_job.has_value(); });
      if (m_quit.load()) return;
      job = std::move(*m_job);
      m_job.reset();
    }
    const uint64_t generation = job.generation;
    const std::function<bool()> stop = [this, generation] {
      if (m_hasStepHook.load(std::memory_order_relaxed)) {
        const std::lock_guard<std::mutex> lock(m_hookMutex);
        if (m_stepHook) m_stepHook();
      }
      return m_quit.load() || m_latest.load() != generation;
    };
    std::optional<std::vector<SongDiagnostic>> diagnostics =
        CheckSongUnlessStopped(job.bytes, job.channels, m_language, stop);
    if (!diagnostics) {
      ++m_abandoned;
      continue;
    }
    if (m_quit.load()) return;
    m_done(generation, std::move(job.bytes), std::move(*diagnostics));
  }
}
