#pragma once
// Keeps a label showing the status line's text (the core formats it): refreshed a few times a
// second while a song plays and whenever the editor's cursor moves, and given to the label only
// when the text has changed, so an unchanged line costs no repaint. While the playing notes are
// followed, every few of their refreshes is also this line's (one wake-up of the window thread
// instead of two, and a changed line repainted in the same pass as the notes); after that a
// timer of its own takes over until the song's end. The timer thread is not involved: a refresh
// reads a few numbers under the state lock.
#include <QObject>
#include <QString>
#include <QTimer>

#include "app/ui/PlayingNotesView.h"

class DialogCore;
class QLabel;
class QPlainTextEdit;

class StatusLineView : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 250;
  // Refreshes of the playing notes per refresh of this line while they are followed.
  static constexpr int kNotesRefreshesPerRefresh =
      (kRefreshMs + PlayingNotesView::kRefreshMs - 1) / PlayingNotesView::kRefreshMs;

  StatusLineView(DialogCore& core, QPlainTextEdit& editor, PlayingNotesView& notes, QLabel& label);

  void Refresh();
  bool RefreshRunning() const { return m_riding || m_timer.isActive(); }

 private:
  DialogCore& m_core;
  QPlainTextEdit& m_editor;
  QLabel& m_label;
  QTimer m_timer;
  bool m_riding = false;  // refreshed by the playing notes' refreshes
  int m_notesRefreshes = 0;
  QString m_shown;
};
