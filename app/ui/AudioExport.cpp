#include "app/ui/AudioExport.h"

#include <memory>
#include <mutex>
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

AudioExport::~AudioExport() {
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

bool AudioExport::Start(std::string song, int32_t channels, std::string profileName,
                        std::string path) {
  if (m_thread.joinable()) return false;
  m_cancel = false;
  m_calls = 0;
  m_thread = std::thread([this, song = std::move(song), channels,
                          profileName = std::move(profileName), path = std::move(path)] {
    SongRenderRequest request;
    request.channels = channels;
    request.loadVoices = [&profileName](CSoundManager& sound, int32_t count) {
      CAppProfile profile;
      profile.SetProfileName(profileName);
      LoadChannelVoices(&profile, count, sound, nullptr);
    };
    request.progress = [this](int64_t call, int64_t /*expected*/) {
      m_calls.store(call, std::memory_order_relaxed);
      return !m_cancel.load(std::memory_order_relaxed);
    };
    std::string error;
    const SongRenderResult result = RenderSongToFile(NewEngine(), song, request, path, error);
    const bool written = result.end == SongRenderEnd::Written;
    const QString message =
        result.end == SongRenderEnd::Failed ? QString::fromStdString(error) : QString();
    QMetaObject::invokeMethod(
        this, [this, written, message] { Done(written, message); }, Qt::QueuedConnection);
  });
  return true;
}

void AudioExport::Done(bool written, const QString& error) {
  if (m_thread.joinable()) m_thread.join();
  emit Finished(written, error);
}
