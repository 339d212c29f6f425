// The real orvel program on a virtual X display: Play pressed with the keyboard, the window
// closed with Escape, then the files it wrote and the sound it recorded through SDL's disk driver
// (raw float32 stereo at 48 kHz) are checked.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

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

}  // namespace
