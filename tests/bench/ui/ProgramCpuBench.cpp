// What the running program costs the machine: the CPU time of the real orvel process (all its
// threads) on a virtual display, its sound going to a private PulseAudio server, while the
// window is open and idle, and while it plays the demo song. Targets: idle at most 0.5 % of one
// core, playing at most 1.5 %.
//   ui_cpu_bench    (about 25 s; needs Xvfb, xdotool, pulseaudio)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <optional>

#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

// User and system time of a process so far, in seconds, from /proc.
std::optional<double> CpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = stat.readAll();
  // The fields after the command name, which is in parentheses and may hold spaces.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return std::nullopt;
  const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Percent of one core over the next `seconds`.
std::optional<double> CpuPercentOver(qint64 pid, double seconds) {
  const std::optional<double> before = CpuSeconds(pid);
  const qint64 start = NowMs();
  QThread::msleep(static_cast<unsigned long>(seconds * 1000));
  const std::optional<double> after = CpuSeconds(pid);
  if (!before || !after) return std::nullopt;
  return 100.0 * (*after - *before) / (static_cast<double>(NowMs() - start) / 1000.0);
}

void BM_ProgramCpu(benchmark::State& state) {
  if (const QString missing = MissingTool({"Xvfb", "xdotool", "pulseaudio", "pactl"});
      !missing.isEmpty()) {
    state.SkipWithError(("needs " + missing).toStdString().c_str());
    return;
  }
  for (auto _ : state) {
    QTemporaryDir work;
    VirtualDisplay display;
    SoundServer sound;
    if (!work.isValid() || !display.Start() || sound.Start()) {
      state.SkipWithError("no display or sound server");
      break;
    }
    const Xdo xdo(display.Display());
    const MainWindowLayout layout = LayoutOfMainWindow();
    Orvel orvel;
    if (!orvel.Start(display, sound, work.path()) || !orvel.WaitForMainWindow(xdo)) {
      state.SkipWithError("the window did not appear");
      break;
    }
    QThread::msleep(2000);  // start-up settles
    const std::optional<double> idle = CpuPercentOver(orvel.Pid(), 10.0);
    xdo.ClickAt(orvel.CentreOf(layout.play));
    QThread::msleep(200);
    // The demo song lasts about nine seconds.
    const std::optional<double> playing = CpuPercentOver(orvel.Pid(), 8.0);
    xdo.Key(QStringLiteral("Escape"));
    orvel.WaitForExit();
    if (!idle || !playing) {
      state.SkipWithError("no CPU figures from /proc");
      break;
    }
    state.counters["idle_cpu_pct"] = *idle;
    state.counters["playing_cpu_pct"] = *playing;
  }
}
BENCHMARK(BM_ProgramCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The harness lays out the window's dialog in this process to find its buttons.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
