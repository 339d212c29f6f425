// The real orvel program on a virtual X display: Play pressed with the keyboard, the window
// closed with Escape, then the files it wrote and the sound it recorded through SDL's disk driver
// (raw float32 stereo at 48 kHz) are checked.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "app/ui/TextExchange.h"
#include "res/StringTable.h"
#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

// Resident memory of a running process in kilobytes, from /proc; 0 when unknown.
int ResidentKilobytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toInt();
  }
  return 0;
}

// The disk driver's file: raw float32 stereo at 48 kHz, read as interleaved samples.
std::vector<float> Samples(const QByteArray& raw) {
  std::vector<float> samples(static_cast<std::size_t>(raw.size()) / 4);
  std::memcpy(samples.data(), raw.constData(), samples.size() * 4);
  return samples;
}

TEST(WindowEndToEnd, PlayFromTheKeyboardSoundsTheSongAndCloseSavesTheFiles) {
  if (const QString missing = MissingTool({"Xvfb", "xdotool"}); !missing.isEmpty()) {
    GTEST_SKIP() << "needs " << missing.toStdString();
  }

  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QByteArray song = "T100 L2 O2 C\r\n";
  {
    QFile file(work.filePath("Orvel.mml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(song);
  }
  const QString recording = work.filePath("out.raw");

  VirtualDisplay display;
  ASSERT_TRUE(display.Start());
  const Xdo xdo(display.Display());

  QProcess orvel;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display.Display());
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("SDL_AUDIODRIVER", "disk");
  environment.insert("SDL_DISKAUDIOFILE", recording);
  // The window keeps its size and the recent files in the user's config folder: the test's own.
  environment.insert("XDG_CONFIG_HOME", work.filePath("config"));
  orvel.setProcessEnvironment(environment);
  orvel.setWorkingDirectory(work.path());
  orvel.setProcessChannelMode(QProcess::ForwardedChannels);
  QElapsedTimer sinceStart;
  sinceStart.start();
  orvel.start(QStringLiteral(ORVEL_PROGRAM), {"--these", "-arguments", "are-ignored"});
  ASSERT_TRUE(orvel.waitForStarted(5000));

  // Polled rather than --sync (which sleeps half a second between looks), so the time it took
  // the window to appear can be reported.
  std::optional<QByteArray> found;
  while (sinceStart.elapsed() < 40000) {  // generous: a loaded two-core machine starts slowly
    found = xdo.Run({"search", "--onlyvisible", "--name", "^Orvel - MML tune player$"});
    if (found && !found->isEmpty()) break;
    QThread::msleep(5);
  }
  ASSERT_TRUE(found && !found->isEmpty()) << "the main window did not appear";
  const QString window = QString::fromLatin1(found->split('\n').front());
  RecordProperty("window_shown_ms", static_cast<int>(sinceStart.elapsed()));
  ASSERT_TRUE(xdo.Focus(window));

  // The device records silence from start-up on; wait until it does, then press Play.
  QElapsedTimer waited;
  waited.start();
  while (QFileInfo(recording).size() < kRate * 8 / 10 && waited.elapsed() < 10000)
    QThread::msleep(10);
  const qint64 framesBeforePlay = QFileInfo(recording).size() / 8;
  ASSERT_GT(framesBeforePlay, 0);
  ASSERT_TRUE(xdo.Key(QStringLiteral("Return")));
  QThread::msleep(750);  // the half note lasts 24 ticks of 48 ms
  RecordProperty("resident_kb_while_playing", ResidentKilobytes(orvel.processId()));
  QThread::msleep(750);
  ASSERT_TRUE(xdo.Key(QStringLiteral("Escape")));
  ASSERT_TRUE(orvel.waitForFinished(10000)) << "Escape did not close the program";
  EXPECT_EQ(orvel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(orvel.exitCode(), 0);

  EXPECT_EQ(ReadAll(work.filePath("Orvel.mml")), song);
  EXPECT_EQ(ReadAll(work.filePath("Orvel.ini")), SettingsOfAFirstRun());

  const std::vector<float> samples = Samples(ReadAll(recording));
  ASSERT_GT(samples.size() / 2, static_cast<std::size_t>(framesBeforePlay));
  const std::optional<std::size_t> first = FirstLoudFrame(samples, 0, 1e-4f);
  ASSERT_TRUE(first) << "nothing sounded";
  const std::size_t firstFrame = *first;
  // Nothing sounds before Play: the first sample follows the key press (the file may lag the
  // device by one buffer, hence the small allowance).
  EXPECT_GE(static_cast<qint64>(firstFrame), framesBeforePlay - kRate / 10);
  RecordProperty(
      "play_to_first_sample_ms",
      static_cast<int>((static_cast<qint64>(firstFrame) - framesBeforePlay) * 1000 / kRate));

  const std::size_t analysisStart = firstFrame + kRate / 20;
  const std::size_t analysisLength = kRate * 4 / 10;
  ASSERT_GT(samples.size() / 2, analysisStart + analysisLength + kRate / 40);
  const double pitch = PitchOf(samples, analysisStart, analysisLength, 40, 120);
  EXPECT_NEAR(pitch, kFirstNoteHz, kFirstNoteHz * 0.01) << "measured " << pitch << " Hz";
  RecordProperty("pitch_hz_x100", static_cast<int>(pitch * 100));
}

// A sound server's socket that takes every connection and never answers, as a hung or stopped
// (SIGSTOP) server does: the kernel queues the connections, nobody reads them.
class SilentSoundServer {
 public:
  explicit SilentSoundServer(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    m_listening = m_fd >= 0 &&
                  ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_fd, 64) == 0;
  }
  ~SilentSoundServer() {
    if (m_fd >= 0) ::close(m_fd);
  }
  SilentSoundServer(const SilentSoundServer&) = delete;
  SilentSoundServer& operator=(const SilentSoundServer&) = delete;
  bool Listening() const { return m_listening; }

 private:
  int m_fd = -1;
  bool m_listening = false;
};

TEST(WindowEndToEnd, ASoundServerThatNeverAnswersStillLetsTheWindowOrTheDeviceBoxComeUp) {
  if (const QString missing = MissingTool({"Xvfb", "xdotool"}); !missing.isEmpty()) {
    GTEST_SKIP() << "needs " << missing.toStdString();
  }
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const SilentSoundServer server(home.filePath("native"));
  ASSERT_TRUE(server.Listening());

  VirtualDisplay display;
  ASSERT_TRUE(display.Start());
  const Xdo xdo(display.Display());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display.Display());
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.remove("SDL_AUDIODRIVER");  // the program's own choice, as on a desktop
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  environment.insert("PULSE_SERVER", "unix:" + home.filePath("native"));
  environment.insert("HOME", home.path());
  environment.insert("XDG_RUNTIME_DIR", home.path());
  Orvel orvel;
  ASSERT_TRUE(orvel.Start(QStringLiteral(ORVEL_PROGRAM), {}, environment, work.path()));

  const QString mainTitle = MainWindowTitle();
  const QString boxTitle = ControlTextFromBytes(res::kDeviceFailureCaption);
  QString window;
  QString title;
  // Far beyond the few seconds it takes, far below the minute the sound libraries would wait.
  const qint64 deadline = NowMs() + 20000;
  while (window.isEmpty() && NowMs() < deadline && orvel.Running()) {
    for (const QString& candidate : xdo.WindowsOf(orvel.Pid())) {
      const QString name = QString::fromUtf8(xdo.Name(candidate));
      if (name == mainTitle || name == boxTitle) {
        window = candidate;
        title = name;
      }
    }
    QThread::msleep(50);
  }
  ASSERT_FALSE(window.isEmpty()) << "neither the window nor the device box came up";
  RecordProperty("shown_ms", static_cast<int>(orvel.SinceStartMs()));
  ASSERT_TRUE(xdo.Focus(window));
  if (title == boxTitle) {
    ASSERT_TRUE(xdo.Key("Return"));
    ASSERT_TRUE(orvel.WaitForExit(20000)) << "the program went on after the box";
    EXPECT_EQ(orvel.Process().exitCode(), 1);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{})
        << "files were written";
  } else {
    ASSERT_TRUE(xdo.Key("Escape"));
    ASSERT_TRUE(orvel.WaitForExit(20000)) << "Escape did not close the program";
    EXPECT_EQ(orvel.Process().exitCode(), 0);
  }
}

}  // namespace
