#pragma once
// Keeps a label showing the status line's text (the core formats it): refreshed a few times a
// second while a song plays and whenever the editor's cursor moves, and given to the label only
// when the text has changed, so an unchanged line costs no repaint. The timer thread is not
// involved: a refresh reads a few numbers under the state lock.
#include <QObject>
#include <QString>
#include <QTimer>

class DialogCore;
class PlayingNotesView;
class QLabel;
class QPlainTextEdit;

class StatusLineView : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 250;

  StatusLineView(DialogCore& core, QPlainTextEdit& editor, PlayingNotesView& notes, QLabel& label);

  void Refresh();
  bool RefreshRunning() const { return m_timer.isActive(); }

 private:
  DialogCore& m_core;
  QPlainTextEdit& m_editor;
  QLabel& m_label;
  QTimer m_timer;
  QString m_shown;
};
