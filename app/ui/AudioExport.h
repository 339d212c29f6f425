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

class AudioExport : public QObject {
  Q_OBJECT

 public:
  AudioExport() = default;
  ~AudioExport() override;  // cancels a running export and waits for it
  AudioExport(const AudioExport&) = delete;
  AudioExport& operator=(const AudioExport&) = delete;

  // Starts rendering song (code page 932 bytes) with channels channels and the voices the
  // settings file profileName names, into path. False when an export is already running.
  bool Start(std::string song, int32_t channels, std::string profileName, std::string path);
  void Cancel() { m_cancel = true; }
  bool Running() const { return m_thread.joinable(); }
  // Timer calls rendered so far.
  int64_t CallsDone() const { return m_calls.load(std::memory_order_relaxed); }

 signals:
  // On the UI thread, once the worker has ended: the file is in place when written is true;
  // error says why not, empty after a cancel.
  void Finished(bool written, QString error);

 private:
  void Done(bool written, const QString& error);

  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  std::atomic<int64_t> m_calls{0};
};
