// From a Play click to the first sample mixed into the program's real-time output, in process.
// Run as it stands: it picks SDL's dummy driver (a device that pulls the output's 768-frame
// buffer every 16 ms, like a sound card without its own queue) and Qt's offscreen platform
// unless the environment names others, e.g. SDL_AUDIODRIVER=pulseaudio to include a real server's
// pull.
//
// Three moments, all seen through the device's public buffer calls of slot 0, polled from the
// UI thread right after the click returns:
//   click       just before the mouse click on Play (OnPlay runs inside it);
//   timer call  the buffer reports DSBSTATUS_PLAYING: the timer call whose flush started it;
//   mixed       the buffer's play cursor has left 0: the audio callback has mixed its first
//               frames into the stream (the voice's first samples are not zero).
// Reported: mean and worst of click->timer call, timer call->mixed and click->mixed (and the
// median of the last).
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "app/ui/Orvel_mfcDlg.h"
#include "platform/output/RealtimeDirectSound.h"
#include "res/Resource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

bool Playing(IDirectSoundBuffer& buffer) {
  DWORD status = 0;
  buffer.GetStatus(&status);
  return (status & DSBSTATUS_PLAYING) != 0;
}

DWORD PlayCursor(IDirectSoundBuffer& buffer) {
  DWORD play = 0;
  DWORD write = 0;
  buffer.GetCurrentPosition(&play, &write);
  return play;
}

// Spins until condition holds or a second has gone; the moment it was first seen, if it was.
template <typename Condition>
std::optional<Clock::time_point> WaitFor(Condition condition) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < giveUp) {
    if (condition()) return Clock::now();
  }
  return std::nullopt;
}

struct Figures {
  std::vector<double> handler, toTimerCall, toMixed, total;

  static double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double value : values) sum += value;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
  }
  static double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  static double Worst(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
  }
};

// The first tick after Play comes at the starting tempo of 100 (a T command is read on that
// tick), on the third timer call: 32 to 48 ms after the click by design, then the flush starts
// the voice and the next audio callback mixes it.
void BM_PlayClickToFirstMixedSample(benchmark::State& state) {
  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  Figures figures;
  {
    COrvel_mfcDlg dialog;
    if (!dialog.OnInitDialog()) {
      state.SkipWithError("no sound device (SDL_AUDIODRIVER?)");
      QDir::setCurrent(previous);
      return;
    }
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) state.SkipWithError("window never exposed");
    auto* editor = qobject_cast<QPlainTextEdit*>(dialog.Control(res::IDC_SONG));
    auto* play = qobject_cast<QPushButton*>(dialog.Control(res::IDC_PLAY));
    auto* stop = qobject_cast<QPushButton*>(dialog.Control(res::IDC_STOP));
    editor->setPlainText(QStringLiteral("L1 O4 C"));
    IDirectSoundBuffer* voice = dialog.Core().Sound().SlotBuffer(0);
    if (voice == nullptr) {
      state.SkipWithError("slot 0 has no voice");
      dialog.DestroyWindow();
      QDir::setCurrent(previous);
      return;
    }
    // Clicks land at phases spread over the 16 ms timer period.
    std::srand(12345);
    for (auto _ : state) {
      std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 16000));
      const Clock::time_point click = Clock::now();
      QTest::mouseClick(play, Qt::LeftButton);
      const Clock::time_point handled = Clock::now();
      const auto started = WaitFor([&] { return Playing(*voice); });
      const auto mixed = WaitFor([&] { return PlayCursor(*voice) != 0; });
      if (!started || !mixed) {
        state.SkipWithError("the note never sounded");
        break;
      }
      figures.handler.push_back(Milliseconds(handled - click));
      figures.toTimerCall.push_back(Milliseconds(*started - click));
      figures.toMixed.push_back(Milliseconds(*mixed - *started));
      figures.total.push_back(Milliseconds(*mixed - click));
      state.SetIterationTime(std::chrono::duration<double>(*mixed - click).count());
      // Stop; the next idle tick stops the slot, so the next start begins from silence.
      QTest::mouseClick(stop, Qt::LeftButton);
      WaitFor([&] { return !Playing(*voice); });
    }
    dialog.DestroyWindow();
  }
  QDir::setCurrent(previous);
  state.counters["click_handled_worst_ms"] = Figures::Worst(figures.handler);
  state.counters["click_to_timer_call_ms"] = Figures::Mean(figures.toTimerCall);
  state.counters["click_to_timer_call_worst_ms"] = Figures::Worst(figures.toTimerCall);
  state.counters["timer_call_to_mixed_ms"] = Figures::Mean(figures.toMixed);
  state.counters["timer_call_to_mixed_worst_ms"] = Figures::Worst(figures.toMixed);
  state.counters["click_to_mixed_ms"] = Figures::Mean(figures.total);
  state.counters["click_to_mixed_median_ms"] = Figures::Median(figures.total);
  state.counters["click_to_mixed_worst_ms"] = Figures::Worst(figures.total);
}
BENCHMARK(BM_PlayClickToFirstMixedSample)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// F7 with the cursor on the last note of a ten-minute song: the silent run to it, then the note
// at the first timer call. Within the same 60 ms as Play.
void BM_F7KeyToFirstMixedSample(benchmark::State& state) {
  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  Figures figures;
  {
    COrvel_mfcDlg dialog;
    if (!dialog.OnInitDialog()) {
      state.SkipWithError("no sound device (SDL_AUDIODRIVER?)");
      QDir::setCurrent(previous);
      return;
    }
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) state.SkipWithError("window never exposed");
    auto* editor = qobject_cast<QPlainTextEdit*>(dialog.Control(res::IDC_SONG));
    // 312 lines of eighths at tempo 120: 37440 timer calls before the last line's note.
    QString song = QStringLiteral("T120\n");
    for (int line = 0; line < 312; ++line) song += QStringLiteral("L8 O4 CDEF GAB> C<\n");
    song += QStringLiteral("L1 C");
    editor->setPlainText(song);
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left);
    editor->setTextCursor(cursor);
    editor->setFocus();
    IDirectSoundBuffer* voice = dialog.Core().Sound().SlotBuffer(0);
    if (voice == nullptr) {
      state.SkipWithError("slot 0 has no voice");
      dialog.DestroyWindow();
      QDir::setCurrent(previous);
      return;
    }
    auto* stop = qobject_cast<QPushButton*>(dialog.Control(res::IDC_STOP));
    std::srand(12345);
    for (auto _ : state) {
      std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 16000));
      const Clock::time_point key = Clock::now();
      QTest::keyClick(dialog.windowHandle(), Qt::Key_F7);
      const Clock::time_point handled = Clock::now();
      const auto started = WaitFor([&] { return Playing(*voice); });
      const auto mixed = WaitFor([&] { return PlayCursor(*voice) != 0; });
      if (!started || !mixed) {
        state.SkipWithError("the note never sounded");
        break;
      }
      figures.handler.push_back(Milliseconds(handled - key));
      figures.total.push_back(Milliseconds(*mixed - key));
      state.SetIterationTime(std::chrono::duration<double>(*mixed - key).count());
      QTest::mouseClick(stop, Qt::LeftButton);
      WaitFor([&] { return !Playing(*voice); });
    }
    dialog.DestroyWindow();
  }
  QDir::setCurrent(previous);
  state.counters["key_handled_ms"] = Figures::Mean(figures.handler);
  state.counters["key_handled_worst_ms"] = Figures::Worst(figures.handler);
  state.counters["key_to_mixed_ms"] = Figures::Mean(figures.total);
  state.counters["key_to_mixed_worst_ms"] = Figures::Worst(figures.total);
}
BENCHMARK(BM_F7KeyToFirstMixedSample)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  // The device the program itself opens.
  InstallRealtimeDirectSound();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
