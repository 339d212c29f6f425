#include "app/ui/AudioExport.h"

#include <QDir>
#include <QFile>

#include "app/core/ExportChoice.h"
#include "app/ui/TextExchange.h"
#include "res/StringTable.h"

bool AudioExport::Start(AudioExportJob job) {
  if (m_run.Running()) return false;
  m_path = job.path;
  return m_run.Start(std::move(job), [this] {
    QMetaObject::invokeMethod(
        this, [this] { Done(); }, Qt::QueuedConnection);
  });
}

void AudioExport::Done() {
  const ExportOutcome outcome = m_run.Join();
  QString message;
  if (outcome.end == ExportEnd::Failed) {
    message = ControlTextFromBytes(res::kExportFailedText)
                  .arg(QDir::toNativeSeparators(QFile::decodeName(m_path.c_str())),
                       ControlTextFromBytes(ExportFailureReason(outcome.systemError)));
  }
  emit Finished(outcome.end == ExportEnd::Written, message);
}
