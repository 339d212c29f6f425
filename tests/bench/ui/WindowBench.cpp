// Run with QT_QPA_PLATFORM=offscreen (or on a display). The sound device is the offline one, so
// every iteration can open a device of its own; the clock's timer is the real one.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <mutex>

#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/StatusLineView.h"
#include "platform/dsound/OfflineDevice.h"
#include "tests/support/DialogCoreTestAccess.h"

namespace {

// Construction, the whole start-up (clock, device, voices, reference, settings and song files)
// and showing the window until it is exposed and processing events.
void BM_StartUpToWindowTakingInput(benchmark::State& state) {
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  OfflineDevice device(48000);
  device.Install();
  for (auto _ : state) {
    COrvel_mfcDlg dialog;
    dialog.OnInitDialog();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) state.SkipWithError("window never exposed");
    QApplication::processEvents();
    state.PauseTiming();
    dialog.DestroyWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToWindowTakingInput)->Unit(benchmark::kMillisecond)->Iterations(20);

// The Play handler on the demo song: editor text to code page 932 bytes, StartSong under the lock.
void BM_PlayHandler(benchmark::State& state) {
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  OfflineDevice device(48000);
  device.Install();
  COrvel_mfcDlg dialog;
  dialog.OnInitDialog();
  auto* editor = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  const QString song = editor->toPlainText();
  for (auto _ : state) {
    state.PauseTiming();
    editor->setPlainText(song + QChar(' '));  // an edited text, so the handler converts it
    state.ResumeTiming();
    dialog.OnPlay();
  }
  dialog.DestroyWindow();
}
BENCHMARK(BM_PlayHandler)->Unit(benchmark::kMicrosecond);

// One refresh of the playing notes with all 16 channels sounding, on a 2,000-line song: the copy
// under the lock, the editor highlight and the keyboard strip redrawn (the marks are cleared
// before each, so every refresh draws them anew, as when every channel has moved on).
void BM_PlayingNotesRefresh(benchmark::State& state) {
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  OfflineDevice device(48000);
  device.Install();
  COrvel_mfcDlg dialog;
  dialog.OnInitDialog();
  QString song;
  for (int line = 0; line < 2000; ++line) song += QStringLiteral("T120 O4 L8 CEG<C>GEC R\n");
  song += QStringLiteral("[C+D-EF+]0");
  for (int channel = 1; channel < 16; ++channel)
    song += QStringLiteral(":O%1 [CDEFGAB]0").arg(channel % 6 + 1);
  qobject_cast<QPlainTextEdit*>(dialog.Control(1003))->setPlainText(song);
  {
    const std::lock_guard guard(dialog.Core().StateLock());
    DialogCoreTestAccess::Sequencer(dialog.Core()).m_channelCount = 16;
  }
  dialog.OnPlay();
  QTest::qWait(100);  // the real clock has read the first notes
  for (auto _ : state) {
    state.PauseTiming();
    dialog.PlayingNotes().Stopped();
    state.ResumeTiming();
    dialog.PlayingNotes().Refresh();
  }
  if (dialog.PlayingNotes().Notes().size() != 16)
    state.SkipWithError("not every channel was sounding");
  dialog.DestroyWindow();
}
BENCHMARK(BM_PlayingNotesRefresh)->Unit(benchmark::kMicrosecond);

// One refresh of the status line while the demo song plays, its text changed at every refresh
// (the cursor moved between two places, as when the user types) and the label painted at once:
// what a refresh costs the window's thread at most. The target is 0.2 ms.
void BM_StatusLineRefresh(benchmark::State& state) {
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  OfflineDevice device(48000);
  device.Install();
  COrvel_mfcDlg dialog;
  dialog.OnInitDialog();
  dialog.show();
  QLabel label(&dialog);
  label.setGeometry(10, 10, 300, 20);
  label.show();
  auto* editor = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  StatusLineView status(dialog.Core(), *editor, dialog.PlayingNotes(), label);
  dialog.OnPlay();
  QTest::qWait(100);
  int place = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(place);
    place = 1 - place;
    editor->blockSignals(true);
    editor->setTextCursor(cursor);
    editor->blockSignals(false);
    state.ResumeTiming();
    status.Refresh();
    label.repaint();
  }
  dialog.DestroyWindow();
}
BENCHMARK(BM_StatusLineRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
