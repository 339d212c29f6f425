#include "tests/e2e/Harness.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>

#include "app/ui/Orvel_mfcDlg.h"
#include "platform/codepage/CodePage932.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

namespace e2e {

namespace {

// The layout is computed in this process, which never needs a display of its own.
class OffscreenApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
  }
  void TearDown() override { m_application.reset(); }

 private:
  std::unique_ptr<QApplication> m_application;
  int m_argc = 1;
  char m_name[8] = "e2e";
  char* m_argv[2] = {m_name, nullptr};
};

[[maybe_unused]] const ::testing::Environment* const g_application =
    ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

QProcessEnvironment WithDisplay(const QString& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  return environment;
}

}  // namespace

QString FindTool(const char* name) {
  return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString MissingTool(const QStringList& names) {
  for (const QString& name : names) {
    if (QStandardPaths::findExecutable(name).isEmpty()) return name;
  }
  return {};
}

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QString MainWindowTitle() {
  return QString::fromStdU16String(DecodeCp932(res::kMainDialog.caption));
}

const QByteArray kDemoSong =
    "L4 O=2 V=100 P=0\r\nCrDrErFrGrArBr<Cr\r\n:\r\nL8 O=0\r\n[C<C>]16\r\n:\r\n"
    "L16 O=3\r\n[C<C<C<C>>>]15\r\nrC<C>r\r\n";

QByteArray SettingsOfAFirstRun() {
  QByteArray text = "[STATUS]\r\nTOTAL_CH=4\r\n";
  for (int channel = 0; channel < 16; ++channel) {
    text += "[VOICE" + QByteArray::number(channel) + "]\r\n00=\r\n";
  }
  return text;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool Child::Start(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const QString& workingDirectory,
                  const QString& standardOutputFile) {
  m_process.setProgram(program);
  m_process.setArguments(arguments);
  m_process.setProcessEnvironment(environment);
  if (!workingDirectory.isEmpty()) m_process.setWorkingDirectory(workingDirectory);
  if (!standardOutputFile.isEmpty()) m_process.setStandardOutputFile(standardOutputFile);
  // A test program that crashes or is killed by ctest's timeout leaves no server behind.
  m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  m_process.start();
  return m_process.waitForStarted(10000);
}

void Child::Stop(int graceMs) {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(graceMs)) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
}

std::optional<QByteArray> Run(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment, int timeoutMs) {
  QProcess tool;
  tool.setProcessEnvironment(environment);
  tool.start(program, arguments);
  if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    tool.kill();
    tool.waitForFinished(5000);
    return std::nullopt;
  }
  return tool.readAllStandardOutput().trimmed();
}

bool VirtualDisplay::Start() {
  // A display number picked at random among many, not the lowest free one that -displayfd alone
  // would take: a number just given back by a test that ended can have the old server's socket
  // removed from under the new server as the old one exits (seen with tests run side by side,
  // "could not connect to display :1"). ORVEL_E2E_DISPLAY names one instead.
  const QString chosen = qEnvironmentVariable("ORVEL_E2E_DISPLAY");
  if (!chosen.isEmpty()) return StartOn(chosen);
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (StartOn(QStringLiteral(":%1").arg(QRandomGenerator::global()->bounded(200, 1000))))
      return true;
  }
  return false;
}

bool VirtualDisplay::TakesClients() const {
  return !m_display.isEmpty() &&
         Run(FindTool("xdotool"), {"getdisplaygeometry"}, WithDisplay(m_display)).has_value();
}

bool VirtualDisplay::StartOn(const QString& display) {
  m_server.Stop();
  QProcess& server = m_server.Process();
  server.setStandardErrorFile(QProcess::nullDevice());
  // -displayfd 1: the server prints its display's number once it accepts clients; it ends at
  // once when the display is taken. -noreset: the server does not start over each time its
  // last client leaves (the checks below and every xdotool call do), which is when a client
  // connecting at that moment can be turned away.
  if (!m_server.Start(FindTool("Xvfb"),
                      {display, "-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp"},
                      QProcessEnvironment::systemEnvironment())) {
    return false;
  }
  QElapsedTimer waited;
  waited.start();
  QByteArray number;
  while (!number.contains('\n') && waited.elapsed() < 20000 && m_server.Running()) {
    server.waitForReadyRead(200);
    number += server.readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    m_server.Stop();
    return false;
  }
  m_display = ":" + QString::fromLatin1(number.trimmed());
  // A server that said it was ready but takes no client (seen now and then with many tests side
  // by side: "could not connect to display") is given up for another.
  if (!Run(FindTool("xdotool"), {"getdisplaygeometry"}, WithDisplay(m_display))) {
    m_server.Stop();
    return false;
  }
  return true;
}

std::optional<QString> SoundServer::Start() {
  // A unix socket's path must fit in 108 bytes; a long TMPDIR would not leave room.
  const QString base = QDir::tempPath().size() > 60 ? QStringLiteral("/tmp") : QDir::tempPath();
  m_dir.emplace(base + QStringLiteral("/orvel-pa-XXXXXX"));
  if (!m_dir->isValid()) return QStringLiteral("no temporary folder");
  const QDir dir(m_dir->path());
  for (const char* sub : {"home", "runtime", "pulse", "state"}) {
    if (!dir.mkdir(QString::fromLatin1(sub))) return QStringLiteral("cannot make %1").arg(sub);
    // PulseAudio refuses runtime folders that others could read.
    QFile::setPermissions(dir.filePath(QString::fromLatin1(sub)),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // -n leaves out the system's default.pa, so only these modules load: no hardware, no D-Bus,
  // no suspending of the idle sink (its monitor must keep delivering silence to the recorder).
  const QByteArray script = "load-module module-null-sink sink_name=" + QByteArray(kSink) +
                            " rate=48000 format=float32le channels=2\n"
                            "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                            QFile::encodeName(dir.filePath("native")) +
                            "\n"
                            "set-default-sink " +
                            QByteArray(kSink) + "\n";
  if (!WriteFile(dir.filePath("default.pa"), script))
    return QStringLiteral("cannot write default.pa");

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", dir.filePath("home"));
  environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
  environment.insert("PULSE_RUNTIME_PATH", dir.filePath("pulse"));
  environment.insert("PULSE_STATE_PATH", dir.filePath("state"));
  environment.remove("PULSE_SERVER");
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  m_daemon.Process().setProcessChannelMode(QProcess::MergedChannels);
  m_daemon.Process().setStandardOutputFile(dir.filePath("pulseaudio.log"));
  // As root, --system=false with private HOME, XDG_RUNTIME_DIR and PULSE_RUNTIME_PATH is
  // enough (it only warns); --disallow-exit keeps a client from ending it, --disable-shm keeps
  // the audio on the socket, which works in any container.
  if (!m_daemon.Start(FindTool("pulseaudio"),
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                       "--system=false", "--disallow-exit", "--disable-shm", "--log-target=stderr",
                       "-F", dir.filePath("default.pa")},
                      environment)) {
    return QStringLiteral("pulseaudio did not start");
  }
  QProcessEnvironment client;
  AddClientEnvironment(client);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    if (!m_daemon.Running()) return QStringLiteral("pulseaudio ended:\n") + Log();
    if (Run(FindTool("pactl"), {"info"}, client, 5000)) return std::nullopt;
    QThread::msleep(50);
  }
  return QStringLiteral("pulseaudio did not answer:\n") + Log();
}

void SoundServer::AddClientEnvironment(QProcessEnvironment& environment) const {
  const QDir dir(m_dir ? m_dir->path() : QString());
  environment.insert("PULSE_SERVER", "unix:" + dir.filePath("native"));
  environment.insert("HOME", dir.filePath("home"));
  environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
  environment.insert("PULSE_RUNTIME_PATH", dir.filePath("pulse"));
  environment.remove("PULSE_SINK");
  environment.remove("PULSE_SOURCE");
}

QString SoundServer::Log() const {
  return QString::fromLocal8Bit(
      ReadAll(QDir(m_dir ? m_dir->path() : QString()).filePath("pulseaudio.log")).right(4000));
}

std::optional<QString> MonitorRecorder::Start(const SoundServer& server, const QString& file) {
  m_file = file;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  server.AddClientEnvironment(environment);
  m_parec.Process().setStandardErrorFile(QProcess::nullDevice());
  // Small fragments, so the file keeps up with the sink and its length tells the time.
  if (!m_parec.Start(
          FindTool("parec"),
          {"-d", QString::fromLatin1(SoundServer::kSink) + ".monitor", "--format=float32le",
           "--rate=48000", "--channels=2", "--raw", "--latency-msec=10"},
          environment, {}, file)) {
    return QStringLiteral("parec did not start");
  }
  QElapsedTimer waited;
  waited.start();
  while (Update() < static_cast<std::size_t>(kRate / 10)) {
    if (!m_parec.Running()) return QStringLiteral("parec ended");
    if (waited.elapsed() > 15000) return QStringLiteral("the monitor delivered nothing");
    QThread::msleep(10);
  }
  return std::nullopt;
}

bool MonitorRecorder::WaitForFrames(std::size_t frames, int timeoutMs) {
  const qint64 deadline = NowMs() + timeoutMs;
  while (Update() < frames) {
    if (NowMs() >= deadline) return false;
    QThread::msleep(2);
  }
  return true;
}

std::optional<std::size_t> MonitorRecorder::WaitForSound(std::size_t from, int timeoutMs) {
  const qint64 deadline = NowMs() + timeoutMs;
  while (NowMs() < deadline) {
    Update();
    if (const std::optional<std::size_t> loud = FirstLoudFrame(m_samples, from)) return loud;
    QThread::msleep(2);
  }
  return std::nullopt;
}

std::size_t MonitorRecorder::Update() {
  QFile file(m_file);
  if (file.open(QIODevice::ReadOnly) && file.size() > m_read && file.seek(m_read)) {
    const QByteArray fresh = file.readAll();
    m_read += fresh.size();
    m_partial += fresh;
    const auto whole = static_cast<std::size_t>(m_partial.size()) / sizeof(float);
    const std::size_t old = m_samples.size();
    m_samples.resize(old + whole);
    std::memcpy(m_samples.data() + old, m_partial.constData(), whole * sizeof(float));
    m_partial.remove(0, static_cast<qsizetype>(whole * sizeof(float)));
  }
  return Frames();
}

void MonitorRecorder::Stop() {
  Update();
  m_parec.Stop();
}

Xdo::Xdo(const QString& display)
    : m_tool(FindTool("xdotool")), m_environment(WithDisplay(display)) {}

std::optional<QByteArray> Xdo::Run(const QStringList& arguments, int timeoutMs) const {
  return e2e::Run(m_tool, arguments, m_environment, timeoutMs);
}

bool Xdo::Key(const QString& keys) const {
  return Run(QStringList{"key"} + keys.split(' ', Qt::SkipEmptyParts)).has_value();
}

// No --sync: it waits for a motion event that never comes when the pointer is already there.
// Each xdotool run ends with its requests carried out, so the next one sees the pointer moved.
bool Xdo::MoveTo(QPoint screen) const {
  return Run({"mousemove", QString::number(screen.x()), QString::number(screen.y())}).has_value();
}

bool Xdo::Click() const { return Run({"click", "1"}).has_value(); }

bool Xdo::Focus(const QString& window) const {
  if (!Run({"windowfocus", window})) return false;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5000) {
    if (Run({"getwindowfocus"}) == window.toLatin1()) return true;
    QThread::msleep(10);
  }
  return false;
}

QStringList Xdo::WindowsOf(qint64 pid) const {
  const std::optional<QByteArray> found =
      Run({"search", "--onlyvisible", "--pid", QString::number(pid)});
  QStringList windows;
  if (!found) return windows;
  for (const QByteArray& line : found->split('\n')) {
    if (!line.trimmed().isEmpty()) windows << QString::fromLatin1(line.trimmed());
  }
  return windows;
}

std::optional<QRect> Xdo::Geometry(const QString& window) const {
  const std::optional<QByteArray> shell = Run({"getwindowgeometry", "--shell", window});
  if (!shell) return std::nullopt;
  int x = 0, y = 0, width = -1, height = -1;
  for (const QByteArray& line : shell->split('\n')) {
    const QList<QByteArray> pair = line.trimmed().split('=');
    if (pair.size() != 2) continue;
    if (pair[0] == "X") x = pair[1].toInt();
    if (pair[0] == "Y") y = pair[1].toInt();
    if (pair[0] == "WIDTH") width = pair[1].toInt();
    if (pair[0] == "HEIGHT") height = pair[1].toInt();
  }
  if (width < 0 || height < 0) return std::nullopt;
  return QRect(x, y, width, height);
}

QByteArray Xdo::Name(const QString& window) const {
  return Run({"getwindowname", window}).value_or(QByteArray());
}

MainWindowLayout LayoutOfMainWindow() {
  // The program's own window object, built but never started: no clock, no sound device.
  COrvel_mfcDlg dialog;
  const auto rectOf = [&dialog](int id) {
    const QWidget* control = dialog.Control(id);
    return control != nullptr ? control->geometry() : QRect();
  };
  return {dialog.size(), rectOf(res::IDC_PLAY), rectOf(res::IDC_STOP), rectOf(res::IDC_CLEAR),
          rectOf(res::IDC_SONG)};
}

namespace {

// A .reg file as regedit reads it: UTF-16 with a byte-order mark, CR LF line ends.
QByteArray RegistryFile(const QString& text) {
  QString windows = text;
  windows.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar c : windows) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

QString FaceOf(const res::DialogTemplate& dialog) {
  return QString::fromStdU16String(DecodeCp932(dialog.font.face));
}

}  // namespace

std::optional<QString> WinePrefix::Start(const VirtualDisplay& display, const SoundServer& sound) {
  m_dir.emplace(QDir::tempPath() + QStringLiteral("/orvel-wine-XXXXXX"));
  if (!m_dir->isValid()) return QStringLiteral("no temporary folder");
  const QDir dir(m_dir->path());
  for (const char* sub : {"prefix", "home", "runtime", "locale"}) {
    if (!dir.mkdir(QString::fromLatin1(sub))) return QStringLiteral("cannot make %1").arg(sub);
  }
  QFile::setPermissions(dir.filePath("runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  // The Japanese locale of a Japanese Windows, without installing one on the machine.
  const QString locale = dir.filePath("locale/ja_JP.UTF-8");
  e2e::Run(FindTool("localedef"), {"-i", "ja_JP", "-f", "UTF-8", locale},
           QProcessEnvironment::systemEnvironment(), 60000);
  if (!QFileInfo(locale + "/LC_CTYPE").isFile())
    return QStringLiteral("localedef made no ja_JP.UTF-8 locale (Debian package locales)");

  m_environment = QProcessEnvironment::systemEnvironment();
  sound.AddClientEnvironment(m_environment);
  m_environment.insert("HOME", dir.filePath("home"));
  m_environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
  m_environment.insert("WINEPREFIX", dir.filePath("prefix"));
  m_environment.insert("WINEARCH", "win64");
  m_environment.insert("WINEDEBUG", "-all");
  // No Mono or Gecko to install: the programs here need neither.
  m_environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
  m_environment.insert("DISPLAY", display.Display());
  m_environment.insert("LOCPATH", dir.filePath("locale"));
  m_environment.insert("LANG", "ja_JP.UTF-8");
  m_environment.insert("LC_ALL", "ja_JP.UTF-8");
  m_environment.remove("WINESERVER");
  m_environment.remove("DBUS_SESSION_BUS_ADDRESS");

  // One server for every program of the prefix, up until 30 s after the last one ended (and
  // ended at once by Stop): each program then starts without waiting for the prefix's services.
  if (!e2e::Run(FindTool("wineserver"), {"-p30"}, m_environment, 20000))
    return QStringLiteral("wineserver did not start");
  m_started = true;
  if (!Run({"wineboot", "-i"})) return QStringLiteral("wineboot failed");
  // Wine draws the caption's buttons with the Marlett font's symbols; without it they come out as
  // letters of another font (the close box as "r"). This Wine looks for it among the prefix's
  // fonts only, not in its own folder, so the copy of Debian's fonts-wine goes there.
  const QString marlett = QStringLiteral("/usr/share/wine/fonts/marlett.ttf");
  if (!QFileInfo::exists(marlett))
    return QStringLiteral("no Marlett font for Wine (Debian package fonts-wine)");
  if (!QFile::copy(marlett, dir.filePath("prefix/drive_c/windows/Fonts/marlett.ttf")))
    return QStringLiteral("cannot put the Marlett font into the prefix");
  // The dialogs' fonts are Windows' Japanese ones, which Wine has not: the IPA fonts stand in.
  // Without a window manager, Wine draws the frames and captions itself and places the windows
  // where the program puts them. The sound goes through PulseAudio only, so a machine's ALSA
  // device never stands in for a missing server.
  const QString gothic = "IPAGothic", proportional = "IPAPGothic";
  QString reg =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\"
      "FontSubstitutes]\n";
  const QList<QPair<QString, QString>> substitutes{{FaceOf(res::kMainDialog), gothic},
                                                   {"MS Gothic", gothic},
                                                   {FaceOf(res::kAboutDialog), proportional},
                                                   {"MS PGothic", proportional},
                                                   {"MS Shell Dlg", proportional},
                                                   {"MS Shell Dlg 2", proportional}};
  for (const auto& [face, font] : substitutes) reg += "\"" + face + "\"=\"" + font + "\"\n";
  reg +=
      "\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
      "\"Managed\"=\"N\"\n\"Decorated\"=\"N\"\n"
      "\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\n\"Audio\"=\"pulse\"\n";
  if (!WriteFile(dir.filePath("prefix/drive_c/orvel-test.reg"), RegistryFile(reg)))
    return QStringLiteral("cannot write the registry file");
  // regedit reads a path that starts with '/' as an option: the file is named from C:.
  if (!Run({"regedit", "/S", "C:\\orvel-test.reg"})) return QStringLiteral("regedit failed");

  // A program that waits on its input for as long as the prefix is in use. Without one, the
  // prefix's desktop closes when a program ends, and the next program to start waits ten
  // seconds for the new one every so often.
  m_keeper.Process().setStandardOutputFile(QProcess::nullDevice());
  m_keeper.Process().setStandardErrorFile(QProcess::nullDevice());
  if (!m_keeper.Start(QStringLiteral(ORVEL_WINE_RUN), {"cmd.exe", "/k"}, m_environment))
    return QStringLiteral("cmd.exe did not start");
  return std::nullopt;
}

bool WinePrefix::Run(const QStringList& programAndArguments, int timeoutMs) const {
  QProcess wine;
  wine.setProcessEnvironment(m_environment);
  wine.setStandardOutputFile(QProcess::nullDevice());
  wine.setStandardErrorFile(QProcess::nullDevice());
  wine.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  wine.start(QStringLiteral(ORVEL_WINE_RUN), programAndArguments);
  if (!wine.waitForFinished(timeoutMs)) {
    wine.kill();
    wine.waitForFinished(5000);
    return false;
  }
  return wine.exitStatus() == QProcess::NormalExit && wine.exitCode() == 0;
}

void WinePrefix::Stop() {
  if (!m_started) return;
  m_started = false;
  m_keeper.Stop();
  // Ends this prefix's server and every program it runs; nothing of anyone else's.
  e2e::Run(FindTool("wineserver"), {"-k"}, m_environment, 20000);
}

QImage Screenshot(const QString& display, const QString& window, const QString& file) {
  QProcessEnvironment environment = WithDisplay(display);
  if (!Run(FindTool("import"), {"-window", window, file}, environment, 20000)) return {};
  return QImage(file);
}

bool Orvel::Start(const VirtualDisplay& display, const SoundServer& sound,
                  const QString& workingDirectory) {
  QProcessEnvironment environment = WithDisplay(display.Display());
  environment.insert("QT_QPA_PLATFORM", "xcb");
  // The program picks its sound output itself, as on a desktop: the test runner's SDL dummy
  // driver goes, and PULSE_SERVER leads the program to the test's server.
  environment.remove("SDL_AUDIODRIVER");
  environment.remove("SDL_DISKAUDIOFILE");
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  sound.AddClientEnvironment(environment);
  return Start(QStringLiteral(ORVEL_PROGRAM), {}, environment, workingDirectory);
}

bool Orvel::Start(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const QString& workingDirectory) {
  m_process.Process().setProcessChannelMode(QProcess::ForwardedChannels);
  m_startedAt = NowMs();
  return m_process.Start(program, arguments, environment, workingDirectory);
}

bool Orvel::WaitForMainWindow(const Xdo& xdo, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < timeoutMs && m_process.Running()) {
    const std::optional<QByteArray> found =
        xdo.Run({"search", "--onlyvisible", "--pid", QString::number(Pid()), "--name",
                 "^" + MainWindowTitle() + "$"});
    if (found && !found->isEmpty()) {
      m_window = QString::fromLatin1(found->split('\n').front());
      const std::optional<QRect> geometry = xdo.Geometry(m_window);
      if (!geometry) return false;
      m_client = *geometry;
      return xdo.Focus(m_window);
    }
    // Waiting on the process notices at once when it has ended (it could not start).
    m_process.Process().waitForFinished(20);
  }
  return false;
}

qint64 Orvel::Pid() const { return m_process.Process().processId(); }

bool Orvel::WaitForExit(int timeoutMs) { return m_process.Process().waitForFinished(timeoutMs); }

qint64 Orvel::SinceStartMs() const { return NowMs() - m_startedAt; }

double RmsDb(const std::vector<float>& interleaved, std::size_t startFrame, std::size_t frames) {
  const std::size_t end = std::min(interleaved.size(), (startFrame + frames) * 2);
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t i = startFrame * 2; i < end; ++i) {
    sum += double{interleaved[i]} * interleaved[i];
    ++count;
  }
  if (count == 0 || sum == 0.0) return -std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(sum / static_cast<double>(count));
}

std::optional<std::size_t> FirstLoudFrame(const std::vector<float>& interleaved,
                                          std::size_t startFrame, float threshold) {
  for (std::size_t i = startFrame * 2; i < interleaved.size(); ++i) {
    if (std::fabs(interleaved[i]) > threshold) return i / 2;
  }
  return std::nullopt;
}

double LoudestWindowDb(const std::vector<float>& interleaved, std::size_t startFrame,
                       std::size_t* where) {
  constexpr std::size_t kWindow = kRate / 50;
  const std::size_t frames = interleaved.size() / 2;
  double loudest = -std::numeric_limits<double>::infinity();
  for (std::size_t start = startFrame; start + kWindow <= frames; start += kWindow / 2) {
    const double level = RmsDb(interleaved, start, kWindow);
    if (level > loudest) {
      loudest = level;
      if (where != nullptr) *where = start;
    }
  }
  return loudest;
}

double PitchOf(const std::vector<float>& interleaved, std::size_t start, std::size_t count,
               double minHz, double maxHz) {
  const int minLag = static_cast<int>(kRate / maxHz);
  const int maxLag = static_cast<int>(kRate / minHz);
  const std::size_t frames = interleaved.size() / 2;
  if (minLag < 2 || start + count + static_cast<std::size_t>(maxLag) + 2 > frames) return 0.0;
  std::vector<double> mono(count + static_cast<std::size_t>(maxLag) + 2);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    mono[i] = 0.5 * (double{interleaved[(start + i) * 2]} + interleaved[(start + i) * 2 + 1]);
  }
  std::vector<double> score(static_cast<std::size_t>(maxLag) + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double sum = 0.0, energyA = 0.0, energyB = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      const double a = mono[i];
      const double b = mono[i + static_cast<std::size_t>(lag)];
      sum += a * b;
      energyA += a * a;
      energyB += b * b;
    }
    score[static_cast<std::size_t>(lag)] = sum / std::sqrt(energyA * energyB + 1e-30);
  }
  int best = minLag;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    if (score[static_cast<std::size_t>(lag)] > score[static_cast<std::size_t>(best)]) best = lag;
  }
  const double a = score[static_cast<std::size_t>(best - 1)];
  const double b = score[static_cast<std::size_t>(best)];
  const double c = score[static_cast<std::size_t>(best + 1)];
  const double offset = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
  return kRate / (best + offset);
}

}  // namespace e2e
