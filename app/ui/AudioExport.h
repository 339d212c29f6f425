#pragma once
// The window's export: the core's ExportRun (the editor's song rendered on a thread of its own),
// its end brought back to the UI thread as a signal with the message the window shows.
#include <QObject>
#include <QString>

#include <cstdint>

#include "app/core/ExportRun.h"

using AudioExportJob = ExportJob;

class AudioExport : public QObject {
  Q_OBJECT

 public:
  AudioExport() = default;
  ~AudioExport() override = default;  // the run cancels a running export and waits for it
  AudioExport(const AudioExport&) = delete;
  AudioExport& operator=(const AudioExport&) = delete;

  // Starts rendering the job. False when an export is already running.
  bool Start(AudioExportJob job);
  void Cancel() { m_run.Cancel(); }
  bool Running() const { return m_run.Running(); }
  // Timer calls rendered so far.
  int64_t CallsDone() const { return m_run.CallsDone(); }
  // Timer calls the render is expected to take, 0 while not known.
  int64_t CallsExpected() const { return m_run.CallsExpected(); }

 signals:
  // On the UI thread, once the worker has ended: the file is in place when written is true;
  // error says why not in the window's words, empty after a cancel.
  void Finished(bool written, QString error);

 private:
  void Done();

  ExportRun m_run;
  std::string m_path;
};
