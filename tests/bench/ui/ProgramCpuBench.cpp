// What the running program costs the machine: the CPU time of the real orvel process (all its
// threads) on a virtual display, its sound going to a private PulseAudio server, while the
// window is open and idle, while it plays the demo song, and once the song has ended by itself,
// in all and per thread (window, timer, sound output). Targets: idle at most 0.5 % of one core,
// playing the demo song (its notes highlighted, the status line running) at most 1.0 %, ended
// as idle.
//   ui_cpu_bench    (about 45 s; needs Xvfb, xdotool, pulseaudio)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <optional>

#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

// Time on a CPU so far of each thread of a process, by thread name, in seconds: from each
// thread's schedstat, in nanoseconds (the process's own stat counts in 10 ms ticks, too coarse
// for figures near 1 %). Threads of one name are added up.
std::optional<std::map<QString, double>> CpuSecondsByThread(qint64 pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  if (!tasks.exists()) return std::nullopt;
  std::map<QString, double> seconds;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + "/comm"));
    QFile schedstat(tasks.filePath(task + "/schedstat"));
    if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly)) continue;
    // The window's thread is the process's first; the others carry the names they were given.
    const QString name = task == QString::number(pid) ? QStringLiteral("window")
                                                      : QString::fromUtf8(comm.readAll().trimmed());
    seconds[name] += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
  }
  return seconds;
}

// Percent of one core over the next `seconds`, in all and per thread name.
std::optional<std::map<QString, double>> CpuPercentOver(qint64 pid, double seconds) {
  const auto before = CpuSecondsByThread(pid);
  const qint64 start = NowMs();
  QThread::msleep(static_cast<unsigned long>(seconds * 1000));
  const auto after = CpuSecondsByThread(pid);
  if (!before || !after) return std::nullopt;
  const double elapsed = static_cast<double>(NowMs() - start) / 1000.0;
  std::map<QString, double> percent;
  for (const auto& [name, used] : *after) {
    const auto earlier = before->find(name);
    const double share =
        100.0 * (used - (earlier != before->end() ? earlier->second : 0.0)) / elapsed;
    percent[name] = share;
    percent[QString()] += share;  // the whole process
  }
  return percent;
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
    auto idle = CpuPercentOver(orvel.Pid(), 10.0);
    xdo.ClickAt(orvel.CentreOf(layout.play));
    QThread::msleep(200);
    // The demo song lasts about nine seconds.
    auto playing = CpuPercentOver(orvel.Pid(), 8.0);
    // Once it has ended by itself (Stop not pressed), the window is to be as idle as before.
    QThread::msleep(8000);
    auto ended = CpuPercentOver(orvel.Pid(), 10.0);
    xdo.Key(QStringLiteral("Escape"));
    orvel.WaitForExit();
    if (!idle || !playing || !ended) {
      state.SkipWithError("no CPU figures from /proc");
      break;
    }
    state.counters["idle_cpu_pct"] = (*idle)[QString()];
    state.counters["playing_cpu_pct"] = (*playing)[QString()];
    state.counters["ended_cpu_pct"] = (*ended)[QString()];
    state.counters["ended_over_idle"] = (*ended)[QString()] / (*idle)[QString()];
    // Where it goes: the window, the timer, the sound output.
    for (const auto& [phase, shares] :
         {std::pair{"idle_", &*idle}, std::pair{"playing_", &*playing},
          std::pair{"ended_", &*ended}}) {
      for (const auto& [name, share] : *shares) {
        if (name.isEmpty() || share < 0.02) continue;
        state.counters[phase + name.toStdString() + "_pct"] = share;
      }
    }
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
