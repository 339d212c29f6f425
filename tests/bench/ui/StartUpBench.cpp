// Starting the real program to a mapped window, beside the floor program (a bare Qt dialog with
// a text editor and three buttons, FloorDialog.cpp), both on a virtual display without a window
// manager, in turns: the time from the process's start until the X server maps its window, and
// the resident memory and the threads it has one second later. The program's sound goes to a
// private PulseAudio server. Targets: time and memory at most 1.3 times the floor's.
//   ui_startup_bench    (needs Xvfb, pulseaudio)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

struct Figures {
  double mapMs = 0.0;
  double rssMiB = 0.0;
  int threads = 0;
  QString threadNames;  // each thread's name, the first (the window's) left out
};

QString ThreadNames(qint64 pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  QStringList names;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (task == QString::number(pid)) continue;
    QFile comm(tasks.filePath(task + "/comm"));
    if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll().trimmed());
  }
  names.sort();
  return names.join(' ');
}

// A field of /proc/<pid>/status, in its own units (kB for memory).
std::optional<double> StatusField(qint64 pid, const QByteArray& name) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name + ':'))
      return line.mid(name.size() + 1).trimmed().split(' ')[0].toDouble();
  }
  return std::nullopt;
}

// Waits for the X server to map a top-level window (the root's child) and returns when.
class MapWatch {
 public:
  explicit MapWatch(const QString& display)
      : m_connection(xcb_connect(display.toLatin1().constData(), nullptr)) {
    if (xcb_connection_has_error(m_connection)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
  }
  ~MapWatch() { xcb_disconnect(m_connection); }
  bool Ok() const { return xcb_connection_has_error(m_connection) == 0; }
  void Drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
  }
  std::optional<std::chrono::steady_clock::time_point> WaitForMap(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) return std::chrono::steady_clock::now();
      }
      pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
      ::poll(&fd, 1, 5);
    }
    return std::nullopt;
  }

 private:
  xcb_connection_t* m_connection;
};

std::optional<Figures> StartOnce(const VirtualDisplay& display, MapWatch& watch,
                                 const QString& program, const QProcessEnvironment& environment,
                                 const QString& work) {
  watch.Drain();
  Child child;
  const auto start = std::chrono::steady_clock::now();
  if (!child.Start(program, {}, environment, work)) return std::nullopt;
  const auto mapped = watch.WaitForMap(20000);
  if (!mapped) return std::nullopt;
  Figures figures;
  figures.mapMs = std::chrono::duration<double, std::milli>(*mapped - start).count();
  QThread::msleep(1000);  // start-up settles
  const qint64 pid = child.Process().processId();
  const auto rss = StatusField(pid, "VmRSS");
  const auto threads = StatusField(pid, "Threads");
  if (!rss || !threads) return std::nullopt;
  figures.rssMiB = *rss / 1024.0;
  figures.threads = static_cast<int>(*threads);
  figures.threadNames = ThreadNames(pid);
  child.Process().kill();  // nothing to save: the working folder goes with the run
  child.Process().waitForFinished(5000);
  (void)display;
  return figures;
}

void BM_StartUpBesideTheFloor(benchmark::State& state) {
  if (const QString missing = MissingTool({"Xvfb", "pulseaudio"}); !missing.isEmpty()) {
    state.SkipWithError(("needs " + missing).toStdString().c_str());
    return;
  }
  VirtualDisplay display;
  SoundServer sound;
  QTemporaryDir work;
  if (!work.isValid() || !display.Start() || sound.Start()) {
    state.SkipWithError("no display or sound server");
    return;
  }
  MapWatch watch(display.Display());
  if (!watch.Ok()) {
    state.SkipWithError("cannot watch the display");
    return;
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display.Display());
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.remove("SDL_AUDIODRIVER");
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  sound.AddClientEnvironment(environment);
  Figures orvel, floor;
  int runs = 0;
  for (auto _ : state) {
    const auto a =
        StartOnce(display, watch, QStringLiteral(ORVEL_PROGRAM), environment, work.path());
    const auto b =
        StartOnce(display, watch, QStringLiteral(ORVEL_FLOOR_PROGRAM), environment, work.path());
    if (!a || !b) {
      state.SkipWithError("a window did not appear");
      return;
    }
    orvel.mapMs += a->mapMs;
    orvel.rssMiB += a->rssMiB;
    orvel.threads = a->threads;
    orvel.threadNames = a->threadNames;
    floor.mapMs += b->mapMs;
    floor.rssMiB += b->rssMiB;
    floor.threads = b->threads;
    ++runs;
  }
  state.counters["orvel_map_ms"] = orvel.mapMs / runs;
  state.counters["floor_map_ms"] = floor.mapMs / runs;
  state.counters["map_over_floor"] = orvel.mapMs / floor.mapMs;
  state.counters["orvel_rss_mib"] = orvel.rssMiB / runs;
  state.counters["floor_rss_mib"] = floor.rssMiB / runs;
  state.counters["rss_over_floor"] = orvel.rssMiB / floor.rssMiB;
  state.counters["orvel_threads"] = orvel.threads;
  state.counters["floor_threads"] = floor.threads;
  state.SetLabel(("threads: " + orvel.threadNames).toStdString());
}
BENCHMARK(BM_StartUpBesideTheFloor)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
