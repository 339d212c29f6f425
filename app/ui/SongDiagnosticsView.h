#pragma once
// The song checker's findings in the song editor: a wavy underline under each, its message as
// the tooltip of the underlined text, in Japanese. The check runs on a thread of its own
// (BackgroundCheck), on a copy of the editor's text taken a short moment after typing stops; it
// never touches the engine or its lock. A result is shown only for the very text it was made
// from, only the marks on screen are drawn, and closing stops the check at its next step.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/check/BackgroundCheck.h"
#include "app/check/MarkIndex.h"
#include "app/check/SongCheck.h"

class EditorSelections;
class QPlainTextEdit;

class SongDiagnosticsView : public QObject {
  Q_OBJECT

 public:
  static constexpr int kQuietMs = 400;  // after the last keystroke
  // Underlines drawn at most at once (the screen never shows more).
  static constexpr std::size_t kMostShown = 2000;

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
  // Stops checking for good (closing): a check in progress ends at its next step.
  void Stop();
  // The diagnostics of the editor's text as it was checked last (messages in code page 932),
  // one Mark per diagnostic beside them; both stay until the next check's result replaces them.
  const std::vector<SongDiagnostic>& CurrentDiagnostics() const { return m_diagnostics; }
  const std::vector<Mark>& Marks() const { return m_marks; }
  // The bytes those diagnostics were found in.
  const std::string& CheckedText() const { return m_checkedText; }
  int Warnings() const { return m_warnings; }
  // The messages of the marks at a document position as rich text, which tooltips wrap; empty
  // where there is none.
  QString ToolTipAt(int position) const;

  BackgroundCheck& Checker() { return *m_checker; }

 signals:
  // The marks were replaced by those of the text as it was when the check began.
  void Checked(int warnings);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(uint64_t generation, const std::string& bytes,
             const std::vector<SongDiagnostic>& diagnostics);
  // The underlines of the marks on screen.
  void ShowVisibleMarks();

  QPlainTextEdit& m_editor;
  QWidget* m_viewport;
  EditorSelections& m_selections;
  std::function<int32_t()> m_channelCount;
  QTimer m_quiet;
  QTimer m_redraw;  // the underlines again once scrolling or resizing settles for this turn
  std::vector<SongDiagnostic> m_diagnostics;
  std::vector<Mark> m_marks;
  std::string m_checkedText;
  MarkIndex m_index;
  int m_warnings = 0;
  uint64_t m_textGeneration = 0;   // counts every change of the editor's text
  uint64_t m_shownGeneration = 0;  // of the text the marks belong to
  // The text, the first and last characters on screen and the sideways scroll the marks were
  // last drawn for.
  std::tuple<uint64_t, int, int, int> m_drawnFor{};
  std::unique_ptr<BackgroundCheck> m_checker;
};
