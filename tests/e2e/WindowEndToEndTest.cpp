// The real orvel program on a virtual X display: Play pressed with the keyboard, the window
// closed with Escape, then the files it wrote and the sound it recorded through SDL's disk driver
// (raw float32 stereo at 48 kHz) are checked.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kRate = 48000;
// O2 C of the PSG voice: its 262.96 Hz tone played at 11168 of its 44100 samples per second.
constexpr double kExpectedPitch = 262.96 * 11168.0 / 44100.0;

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

// Resident memory of a running process in kilobytes, from /proc; 0 when unknown.
int ResidentKilobytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toInt();
  }
  return 0;
}

// Left channel of the recorded stream.
std::vector<float> LeftChannel(const QByteArray& raw) {
  std::vector<float> left(static_cast<std::size_t>(raw.size()) / 8);
  for (std::size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], raw.constData() + i * 8, 4);
  return left;
}

// Fundamental by normalised autocorrelation over 40..120 Hz, refined by a parabola.
double PitchOf(const std::vector<float>& samples, std::size_t start, std::size_t count) {
  const int minLag = kRate / 120;
  const int maxLag = kRate / 40;
  std::vector<double> score(static_cast<std::size_t>(maxLag) + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double sum = 0.0;
    double energyA = 0.0;
    double energyB = 0.0;
    for (std::size_t i = start; i < start + count; ++i) {
      const double a = samples[i];
      const double b = samples[i + static_cast<std::size_t>(lag)];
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

// Runs a helper to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments, const QString& display,
                   int timeoutMs = 15000) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  tool.setProcessEnvironment(environment);
  tool.start(program, arguments);
  if (!tool.waitForFinished(timeoutMs) || tool.exitCode() != 0) {
    tool.kill();
    tool.waitForFinished();
    return std::nullopt;
  }
  return tool.readAllStandardOutput().trimmed();
}

class VirtualDisplay {
 public:
  bool Start(const QString& xvfb) {
    m_server.setProgram(xvfb);
    // -displayfd 1: the server picks a free display and prints its number once it accepts clients.
    m_server.setArguments({"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    m_server.start();
    if (!m_server.waitForStarted(5000)) return false;
    QElapsedTimer waited;
    waited.start();
    QByteArray number;
    while (!number.contains('\n') && waited.elapsed() < 15000) {
      m_server.waitForReadyRead(200);
      number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) return false;
    m_display = ":" + QString::fromLatin1(number.trimmed());
    return true;
  }
  ~VirtualDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
      m_server.terminate();
      if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished();
      }
    }
  }
  const QString& Display() const { return m_display; }

 private:
  QProcess m_server;
  QString m_display;
};

TEST(WindowEndToEnd, PlayFromTheKeyboardSoundsTheSongAndCloseSavesTheFiles) {
  int argc = 1;
  char name[] = "e2e";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);

  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "needs Xvfb and xdotool";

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
  ASSERT_TRUE(display.Start(xvfb));

  QProcess orvel;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display.Display());
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("SDL_AUDIODRIVER", "disk");
  environment.insert("SDL_DISKAUDIOFILE", recording);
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
  while (sinceStart.elapsed() < 15000) {
    found = RunTool(xdotool, {"search", "--onlyvisible", "--name", "^Orvel - MML tune player$"},
                    display.Display());
    if (found && !found->isEmpty()) break;
    QThread::msleep(5);
  }
  ASSERT_TRUE(found && !found->isEmpty()) << "the main window did not appear";
  const QString window = QString::fromLatin1(found->split('\n').front());
  RecordProperty("window_shown_ms", static_cast<int>(sinceStart.elapsed()));
  ASSERT_TRUE(RunTool(xdotool, {"windowfocus", "--sync", window}, display.Display()));

  // The device records silence from start-up on; wait until it does, then press Play.
  QElapsedTimer waited;
  waited.start();
  while (QFileInfo(recording).size() < kRate * 8 / 10 && waited.elapsed() < 10000) QThread::msleep(10);
  const qint64 framesBeforePlay = QFileInfo(recording).size() / 8;
  ASSERT_GT(framesBeforePlay, 0);
  ASSERT_TRUE(RunTool(xdotool, {"key", "Return"}, display.Display()));
  QThread::msleep(750);  // the half note lasts 24 ticks of 48 ms
  RecordProperty("resident_kb_while_playing", ResidentKilobytes(orvel.processId()));
  QThread::msleep(750);
  ASSERT_TRUE(RunTool(xdotool, {"key", "Escape"}, display.Display()));
  ASSERT_TRUE(orvel.waitForFinished(10000)) << "Escape did not close the program";
  EXPECT_EQ(orvel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(orvel.exitCode(), 0);

  EXPECT_EQ(ReadAll(work.filePath("Orvel.mml")), song);
  EXPECT_EQ(ReadAll(work.filePath("Orvel.ini")), SettingsOfAFirstRun());

  const std::vector<float> left = LeftChannel(ReadAll(recording));
  ASSERT_GT(left.size(), static_cast<std::size_t>(framesBeforePlay));
  const auto loud = [](float s) { return std::fabs(s) > 1e-4f; };
  const auto first = std::find_if(left.begin(), left.end(), loud);
  ASSERT_NE(first, left.end()) << "nothing sounded";
  const auto firstFrame = static_cast<std::size_t>(first - left.begin());
  // Nothing sounds before Play: the first sample follows the key press (the file may lag the
  // device by one buffer, hence the small allowance).
  EXPECT_GE(static_cast<qint64>(firstFrame), framesBeforePlay - kRate / 10);
  RecordProperty("play_to_first_sample_ms",
                 static_cast<int>((static_cast<qint64>(firstFrame) - framesBeforePlay) * 1000 / kRate));

  const std::size_t analysisStart = firstFrame + kRate / 20;
  const std::size_t analysisLength = kRate * 4 / 10;
  ASSERT_GT(left.size(), analysisStart + analysisLength + kRate / 40);
  const double pitch = PitchOf(left, analysisStart, analysisLength);
  EXPECT_NEAR(pitch, kExpectedPitch, kExpectedPitch * 0.01) << "measured " << pitch << " Hz";
  RecordProperty("pitch_hz_x100", static_cast<int>(pitch * 100));
}

}  // namespace
