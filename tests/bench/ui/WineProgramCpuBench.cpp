// The Windows program's twin of ui_cpu_bench: what orvel.exe costs the machine under Wine, on a
// virtual display, its sound going through Wine's PulseAudio driver to a private null sink, while
// the window is open and idle, while it plays the demo song, and once the song has ended by
// itself. Reported apart: the program's own process (all its threads, and the busiest of them
// one by one, by thread name where Wine gave one), and what the prefix's other processes cost
// meanwhile (the wine server above all): that part is Wine's, not the program's.
//   ORVEL_WINDOWS_PROGRAM=build/windows/app/win32/orvel.exe wine_cpu_bench
//   (about a minute; needs Xvfb, xdotool, pulseaudio, parec, wineserver)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

// A thread's time on a CPU so far, in seconds, from its schedstat (in nanoseconds; the stat
// file's 10 ms ticks are too coarse for figures near 1 %); nothing when the thread has gone.
std::optional<double> CpuSecondsOf(const QString& schedstatPath) {
  QFile schedstat(schedstatPath);
  if (!schedstat.open(QIODevice::ReadOnly)) return std::nullopt;
  return schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
}

QString CommOf(const QString& path) {
  QFile comm(path);
  if (!comm.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(comm.readAll().trimmed());
}

// What a sample of CPU times is keyed by: a thread of the program (by thread id), or a whole
// other process of the prefix (by process id), with the name it is reported under.
struct Sample {
  std::map<qint64, std::pair<QString, double>> threads;
  std::map<qint64, std::pair<QString, double>> others;
};

// The processes Wine runs for this prefix: those whose environment names it.
std::vector<qint64> ProcessesOfPrefix(const QString& prefix, qint64 except) {
  std::vector<qint64> pids;
  const QByteArray wanted = "WINEPREFIX=" + prefix.toLocal8Bit();
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || pid == except) continue;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly)) continue;
    if (environ.readAll().split('\0').contains(wanted)) pids.push_back(pid);
  }
  return pids;
}

Sample Take(qint64 pid, const std::vector<qint64>& others) {
  Sample sample;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const std::optional<double> seconds = CpuSecondsOf(tasks.filePath(task + "/schedstat"));
    if (!seconds) continue;
    // The first thread runs the window; the others carry the names Wine gave them, if any.
    const QString name = task == QString::number(pid) ? QStringLiteral("window")
                                                      : CommOf(tasks.filePath(task + "/comm"));
    sample.threads[task.toLongLong()] = {name, *seconds};
  }
  for (const qint64 other : others) {
    // A whole process: the sum over its threads.
    const QDir otherTasks(QStringLiteral("/proc/%1/task").arg(other));
    double seconds = 0.0;
    for (const QString& task : otherTasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      seconds += CpuSecondsOf(otherTasks.filePath(task + "/schedstat")).value_or(0.0);
    sample.others[other] = {CommOf(QStringLiteral("/proc/%1/comm").arg(other)), seconds};
  }
  return sample;
}

// Percent of one core over a spell: the program in all, its threads by name (threads of one name
// added up, unnamed ones by their order of creation), the prefix's other processes by name and
// in all.
struct Spell {
  double program = 0.0;
  double wine = 0.0;
  std::map<std::string, double> threads;
  std::map<std::string, double> others;
};

Spell CpuOver(qint64 pid, const QString& prefix, double seconds) {
  const std::vector<qint64> others = ProcessesOfPrefix(prefix, pid);
  const Sample before = Take(pid, others);
  const qint64 start = NowMs();
  QThread::msleep(static_cast<unsigned long>(seconds * 1000));
  const Sample after = Take(pid, others);
  const double elapsed = static_cast<double>(NowMs() - start) / 1000.0;
  Spell spell;
  const auto share = [&](const auto& earlier, qint64 key, double used) {
    const auto found = earlier.find(key);
    return 100.0 * (used - (found != earlier.end() ? found->second.second : 0.0)) / elapsed;
  };
  int unnamed = 0;
  for (const auto& [tid, named] : after.threads) {
    const double pct = share(before.threads, tid, named.second);
    spell.program += pct;
    // Wine names a thread only when the program or Wine's own code asked for it; the rest
    // are told apart by when they were made.
    std::string name = named.first.toStdString();
    if (name.empty() || name.ends_with(".exe")) name = "thread" + std::to_string(++unnamed);
    spell.threads[name] += pct;
  }
  for (const auto& [other, named] : after.others) {
    const double pct = share(before.others, other, named.second);
    spell.wine += pct;
    spell.others[named.first.toStdString()] += pct;
  }
  return spell;
}

void Report(benchmark::State& state, const std::string& phase, const Spell& spell) {
  state.counters[phase + "cpu_pct"] = spell.program;
  state.counters[phase + "wine_processes_cpu_pct"] = spell.wine;
  for (const auto& [name, pct] : spell.threads) {
    if (pct >= 0.02) state.counters[phase + name + "_pct"] = pct;
  }
  for (const auto& [name, pct] : spell.others) {
    if (pct >= 0.02) state.counters[phase + "wine_" + name + "_pct"] = pct;
  }
}

void BM_WindowsProgramCpu(benchmark::State& state) {
  const QString program = qEnvironmentVariable("ORVEL_WINDOWS_PROGRAM");
  if (program.isEmpty() || !QFileInfo(program).isFile()) {
    state.SkipWithError("ORVEL_WINDOWS_PROGRAM names no orvel.exe");
    return;
  }
  if (const QString missing =
          MissingTool({"Xvfb", "xdotool", "pulseaudio", "pactl", "parec", "wineserver"});
      !missing.isEmpty()) {
    state.SkipWithError(("needs " + missing).toStdString().c_str());
    return;
  }
  for (auto _ : state) {
    QTemporaryDir work;
    // Destroyed in reverse: the prefix (and every program in it) before the servers.
    VirtualDisplay display;
    SoundServer sound;
    WinePrefix prefix;
    if (!work.isValid() || !display.Start() || sound.Start()) {
      state.SkipWithError("no display or sound server");
      break;
    }
    if (const std::optional<QString> failure = prefix.Start(display, sound)) {
      state.SkipWithError(("no Wine prefix: " + *failure).toStdString().c_str());
      break;
    }
    const QString prefixPath = prefix.Environment().value("WINEPREFIX");
    MonitorRecorder recorder;
    if (recorder.Start(sound, work.filePath("monitor.raw"))) {
      state.SkipWithError("the sink's monitor cannot be recorded");
      break;
    }
    const Xdo xdo(display.Display());
    Orvel orvel;
    if (!orvel.Start(QStringLiteral(ORVEL_WINE_RUN), {program}, prefix.Environment(),
                     work.path()) ||
        !orvel.WaitForMainWindow(xdo, 60000)) {
      state.SkipWithError("the window did not appear");
      break;
    }
    QThread::msleep(3000);  // start-up settles
    const Spell idle = CpuOver(orvel.Pid(), prefixPath, 10.0);
    // F5 is Play's key: the same command as a click on the button.
    const std::size_t pressed = recorder.Update();
    xdo.Focus(orvel.Window());
    xdo.Key(QStringLiteral("F5"));
    if (!recorder.WaitForSound(pressed, 5000)) {
      state.SkipWithError("F5 sounded nothing");
      break;
    }
    // The demo song lasts about nine seconds: eight of them, as on Linux.
    const Spell playing = CpuOver(orvel.Pid(), prefixPath, 8.0);
    // Once it has ended by itself and the output has gone idle, the same spell as at rest.
    QThread::msleep(8000);
    const Spell ended = CpuOver(orvel.Pid(), prefixPath, 10.0);
    xdo.Focus(orvel.Window());
    xdo.Key(QStringLiteral("Escape"));
    orvel.WaitForExit(20000);
    recorder.Stop();
    Report(state, "idle_", idle);
    Report(state, "playing_", playing);
    Report(state, "ended_", ended);
  }
}
BENCHMARK(BM_WindowsProgramCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
