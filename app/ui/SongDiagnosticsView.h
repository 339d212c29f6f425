#pragma once
// The song checker's findings in the song editor: a wavy underline under each, its message as
// the tooltip of the underlined text. The check runs on a thread of its own, on a copy of the
// editor's text taken a short moment after typing stops; it never touches the engine or its lock.
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/check/SongCheck.h"

class EditorSelections;
class QPlainTextEdit;

class SongDiagnosticsView : public QObject {
  Q_OBJECT

 public:
  static constexpr int kQuietMs = 400;  // after the last keystroke

  // One finding in editor positions (characters of the document).
  struct Mark {
    int from = 0;
    int to = 0;
    bool warning = true;
    QString message;
  };

  // channelCount is asked on the UI thread at each check; the underlines go into selections.
  SongDiagnosticsView(QPlainTextEdit& editor, EditorSelections& selections,
                      std::function<int32_t()> channelCount);
  ~SongDiagnosticsView() override;
  SongDiagnosticsView(const SongDiagnosticsView&) = delete;
  SongDiagnosticsView& operator=(const SongDiagnosticsView&) = delete;

  // Checks the editor's text now instead of after the pause.
  void CheckNow();
  const std::vector<Mark>& Marks() const { return m_marks; }
  int Warnings() const { return m_warnings; }
  // The messages of the marks at a document position, one a line; empty where there is none.
  QString ToolTipAt(int position) const;

 signals:
  // The marks were replaced by those of the text as it was when the check began.
  void Checked(int warnings);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Job {
    uint64_t generation = 0;
    std::string bytes;
    int32_t channels = 0;
  };
  void Run();
  void Apply(uint64_t generation, const std::string& bytes,
             const std::vector<SongDiagnostic>& diagnostics);

  QPlainTextEdit& m_editor;
  QWidget* m_viewport;
  EditorSelections& m_selections;
  std::function<int32_t()> m_channelCount;
  QTimer m_quiet;
  std::vector<Mark> m_marks;
  int m_warnings = 0;
  uint64_t m_generation = 0;  // of the latest text handed to the worker

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<Job> m_job;
  bool m_quit = false;
  std::thread m_worker;
};
