#include "app/core/ExportRun.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/core/AppProfile.h"
#include "app/core/VoiceSettings.h"
#include "render/SongRender.h"

namespace {

// A render engine is opened once and never released (see RenderEngine); each export gets a fresh
// one, and they are all kept reachable here.
RenderEngine& NewEngine() {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<RenderEngine>> engines;
  const std::lock_guard lock(mutex);
  engines.push_back(std::make_unique<RenderEngine>());
  return *engines.back();
}

}  // namespace

ExportRun::~ExportRun() {
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

bool ExportRun::Start(ExportJob job, std::function<void()> ended) {
  if (m_thread.joinable()) return false;
  m_cancel = false;
  m_calls = 0;
  m_expected = 0;
  m_thread = std::thread([this, job = std::move(job), ended = std::move(ended)] {
    SongRenderRequest request;
    request.channels = job.channels;
    request.length = job.length;
    request.audibleChannels = job.audibleChannels;
    request.loadVoices = [&job](CSoundManager& sound, std::int32_t count) {
      CAppProfile profile;
      profile.SetProfileName(job.profileName);
      LoadChannelVoices(&profile, count, sound, nullptr);
    };
    request.progress = [this](std::int64_t call, std::int64_t expected) {
      m_calls.store(call, std::memory_order_relaxed);
      m_expected.store(expected, std::memory_order_relaxed);
      return !m_cancel.load(std::memory_order_relaxed);
    };
    std::string error;  // orvel-render's English words; the windows say it their own way
    const SongRenderResult result =
        RenderSongToFile(NewEngine(), job.song, request, job.path, error);
    {
      const std::lock_guard lock(m_mutex);
      m_outcome.end = result.end == SongRenderEnd::Written     ? ExportEnd::Written
                      : result.end == SongRenderEnd::Cancelled ? ExportEnd::Cancelled
                                                               : ExportEnd::Failed;
      m_outcome.systemError = result.systemError;
    }
    if (ended) ended();
  });
  return true;
}

ExportOutcome ExportRun::Join() {
  if (m_thread.joinable()) m_thread.join();
  const std::lock_guard lock(m_mutex);
  return m_outcome;
}

int ExportProgressPerMille(std::int64_t done, std::int64_t expected) {
  if (expected <= 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(done, 0, expected) * 1000 / expected);
}
