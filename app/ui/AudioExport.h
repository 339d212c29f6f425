#pragma once
// The window's export: the editor's song rendered to an audio file by the same code as
// orvel-render, on a thread of its own so the window (and playback) go on meanwhile. A cancelled
// or failed export leaves no file.
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "render/RenderLength.h"

// What one export renders, and where.
struct AudioExportJob {
  std::string song;  // code page 932 bytes
  int32_t channels = 4;
  std::string profileName;  // the settings file whose voices are loaded
  std::string path;         // the audio file, its type by its suffix
  RenderLength length;
  std::uint16_t audibleChannels = 0xFFFF;
};

class AudioExport : public QObject {
  Q_OBJECT

 public:
  AudioExport() = default;
  ~AudioExport() override;  // cancels a running export and waits for it
  AudioExport(const AudioExport&) = delete;
  AudioExport& operator=(const AudioExport&) = delete;

  // Starts rendering the job. False when an export is already running.
  bool Start(AudioExportJob job);
  void Cancel() { m_cancel = true; }
  bool Running() const { return m_thread.joinable(); }
  // Timer calls rendered so far.
  int64_t CallsDone() const { return m_calls.load(std::memory_order_relaxed); }
  // Timer calls the render is expected to take, 0 while not known.
  int64_t CallsExpected() const { return m_expected.load(std::memory_order_relaxed); }

 signals:
  // On the UI thread, once the worker has ended: the file is in place when written is true;
  // error says why not in the window's words, empty after a cancel.
  void Finished(bool written, QString error);

 private:
  void Done(bool written, const QString& error);

  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  std::atomic<int64_t> m_calls{0};
  std::atomic<int64_t> m_expected{0};
};
