// Run with QT_QPA_PLATFORM=offscreen (or on a display). The sound device is the offline one, so
// every iteration can open a device of its own; the clock's timer is the real one.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "app/ui/Orvel_mfcDlg.h"
#include "platform/dsound/OfflineDevice.h"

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

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
