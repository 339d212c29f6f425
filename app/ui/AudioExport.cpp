#include "app/ui/AudioExport.h"

#include <memory>
#include <mutex>
#include <vector>

#include <QDir>
#include <QFile>

#include "app/core/AppProfile.h"
#include "app/core/ExportChoice.h"
#include "app/core/VoiceSettings.h"
#include "app/ui/TextExchange.h"
#include "render/SongRender.h"
#include "res/StringTable.h"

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

bool AudioExport::Start(AudioExportJob job) {
  if (m_thread.joinable()) return false;
  m_cancel = false;
  m_calls = 0;
  m_expected = 0;
  m_thread = std::thread([this, job = std::move(job)] {
    SongRenderRequest request;
    request.channels = job.channels;
    request.length = job.length;
    request.audibleChannels = job.audibleChannels;
    request.loadVoices = [&job](CSoundManager& sound, int32_t count) {
      CAppProfile profile;
      profile.SetProfileName(job.profileName);
      LoadChannelVoices(&profile, count, sound, nullptr);
    };
    request.progress = [this](int64_t call, int64_t expected) {
      m_calls.store(call, std::memory_order_relaxed);
      m_expected.store(expected, std::memory_order_relaxed);
      return !m_cancel.load(std::memory_order_relaxed);
    };
    std::string error;  // orvel-render's English words; the window says it its own way
    const SongRenderResult result =
        RenderSongToFile(NewEngine(), job.song, request, job.path, error);
    const bool written = result.end == SongRenderEnd::Written;
    QString message;
    if (result.end == SongRenderEnd::Failed) {
      message = ControlTextFromBytes(res::kExportFailedText)
                    .arg(QDir::toNativeSeparators(QFile::decodeName(job.path.c_str())),
                         ControlTextFromBytes(ExportFailureReason(result.systemError)));
    }
    QMetaObject::invokeMethod(
        this, [this, written, message] { Done(written, message); }, Qt::QueuedConnection);
  });
  return true;
}

void AudioExport::Done(bool written, const QString& error) {
  if (m_thread.joinable()) m_thread.join();
  emit Finished(written, error);
}
