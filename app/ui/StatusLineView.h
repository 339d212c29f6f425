#pragma once
// Keeps a label showing the status line's text (the core formats it): refreshed while a song
// plays at each call whose time shows another second (the core works out which, from the clock),
// when the playing notes find another tempo, and whenever the editor's cursor moves; given to the
// label only when the text has changed, so an unchanged line costs no repaint. Its single-shot
// timer is set anew at each refresh, and not at all once the song has stopped or reached its
// end. The timer thread is not involved: a refresh reads a few numbers under the state lock.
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
  StatusLineView(DialogCore& core, QPlainTextEdit& editor, PlayingNotesView& notes, QLabel& label);

  void Refresh();
  // True while the line moves on by itself: a song plays and its time has not reached its end.
  bool RefreshRunning() const { return m_timer.isActive(); }

 private:
  DialogCore& m_core;
  QPlainTextEdit& m_editor;
  QLabel& m_label;
  QTimer m_timer;
  QString m_shown;
};
