// The Windows program, orvel.exe, used as a person uses it, under Wine: on a virtual X display
// with no window manager, its buttons clicked where the dialog manager laid them out, keys
// pressed, its sound going through the program's own mixer into Wine's WASAPI (or, when asked,
// through Wine's DirectSound) and Wine's PulseAudio driver into a private null sink whose monitor
// is recorded. The program's path comes in
// ORVEL_WINDOWS_PROGRAM (scripts/test-windows.sh sets it after the cross build); without it every
// case skips. One display, sound server and Wine prefix serve all cases of a run: making a
// prefix is the slow part.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/WindowLayout.h"
#include "platform/codepage/CodePage932.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

constexpr double kSilenceDb = -60.0;
// The sound may come late by the stream's warm-up: up to half a second of the song's start is
// lost then, and the first sound is later than the click by that and the output's latency.
constexpr int kWarmUpMs = 500;
constexpr int kLatencyMs = 150;
// Stop acts on the next timer call; Wine's DirectSound and the server's buffers then drain.
constexpr int kStopAllowanceMs = 250;

// Two notes of octave 6, each 60 timer calls (960 ms) long: C plays at a rate below 200,000
// samples a second, D above it, where the system's DirectSound refuses the rate.
const QByteArray kHighNotes = "T120 L2 O6 C D R\r\n";
constexpr double kHighCHz = kFirstNoteHz * 16.0;  // O6 C is four octaves above the demo's O2 C
constexpr double kHighDHz = 1195.0;
constexpr std::size_t kNoteFrames = kRate * 960 / 1000;

// The processor time a process has used so far (user and system), in clock ticks; -1 when it
// cannot be read.
long long CpuTicksOf(qint64 pid) {
  const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype end = stat.lastIndexOf(')');
  if (end < 0) return -1;
  // After the name: state, then fields 4 to 13; utime and stime are the 14th and 15th.
  const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
  if (fields.size() < 13) return -1;
  return fields[11].toLongLong() + fields[12].toLongLong();
}

// The loudest sample of the recording from a frame on, either channel.
float PeakFrom(const std::vector<float>& interleaved, std::size_t startFrame) {
  float peak = 0.0f;
  for (std::size_t i = startFrame * 2; i < interleaved.size(); ++i)
    peak = std::max(peak, std::abs(interleaved[i]));
  return peak;
}

QString FromCp932(std::string_view bytes) { return QString::fromStdU16String(DecodeCp932(bytes)); }

const res::ControlTemplate& ControlOfTheMainWindow(int id) {
  const auto& controls = res::kMainDialog.controls;
  return *std::find_if(controls.begin(), controls.end(),
                       [id](const res::ControlTemplate& control) { return control.id == id; });
}

// Windows' MulDiv for the positive values of a dialog's layout: rounded half up.
int MulDiv(int value, int numerator, int denominator) {
  return (2 * value * numerator + denominator) / (2 * denominator);
}

// Template 102 as the dialog manager laid it out on the screen. With Decorated=N Wine draws the
// frame and the caption inside the window's X window, so xdotool's geometry is the whole window:
// the frame is equally wide left, right and below, the caption adds to it above. The client area
// is the template's size (with the status line below it) in dialog units turned into pixels by the
// dialog font's base units; the width alone tells the horizontal unit (the frame is a few pixels
// wide), the height then the vertical one (a caption is 12 to 32 pixels high).
struct DialogOnScreen {
  QRect client;
  int baseX = 0, baseY = 0;

  QRect Control(int id) const {
    const res::ControlTemplate& control = ControlOfTheMainWindow(id);
    const int left = MulDiv(control.x, baseX, 4), top = MulDiv(control.y, baseY, 8);
    return QRect(QPoint(client.left() + left, client.top() + top),
                 QPoint(client.left() + MulDiv(control.x + control.cx, baseX, 4) - 1,
                        client.top() + MulDiv(control.y + control.cy, baseY, 8) - 1));
  }
};

std::optional<DialogOnScreen> FindDialogOnScreen(const QRect& window) {
  std::optional<DialogOnScreen> found;
  for (int baseX = 2; baseX <= 40; ++baseX) {
    const int twiceFrame = window.width() - MulDiv(res::kMainDialog.cx, baseX, 4);
    if (twiceFrame < 0 || twiceFrame > 16 || twiceFrame % 2 != 0) continue;
    const int frame = twiceFrame / 2;
    for (int baseY = 4; baseY <= 80; ++baseY) {
      // The status line below the template's area makes the client area taller.
      const int height = MulDiv(res::kMainDialog.cy + kStatusLineHeight, baseY, 8);
      const int caption = window.height() - 2 * frame - height;
      if (caption < 12 || caption > 32) continue;
      if (found) return std::nullopt;  // two readings: the window is not what it should be
      found = DialogOnScreen{QRect(window.left() + frame, window.top() + frame + caption,
                                   MulDiv(res::kMainDialog.cx, baseX, 4), height),
                             baseX, baseY};
    }
  }
  return found;
}

// Text is drawn black on the light face of a button: its dark pixels are its ink.
bool InkAt(const QImage& picture, int x, int y) {
  return picture.valid(x, y) && qGray(picture.pixel(x, y)) < 96;
}

QRect InkBounds(const QImage& picture) {
  QRect bounds;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (InkAt(picture, x, y)) bounds = bounds.united(QRect(x, y, 1, 1));
    }
  }
  return bounds;
}

// How well a button's label in a picture covers its text as the IPA Gothic font draws it at the
// dialog font's size (10 points on a 96 dpi screen), unsmoothed as Wine draws dialog text: glyph
// by glyph, the shared ink over all ink in the glyph's box at the best of small shifts (the two
// draw the text centred, and space it a pixel or two apart). The worst glyph's, 1 for the same
// drawing; a missing glyph (a box, or nothing) or another font covers little.
double WorstGlyphOverlap(const QImage& label, const QString& text) {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(MulDiv(res::kMainDialog.font.pointSize, 96, 72));
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const int left = (label.width() - metrics.horizontalAdvance(text)) / 2;
  const int baseline = (label.height() - metrics.height()) / 2 + metrics.ascent();
  double worst = 1.0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isSpace()) continue;
    QImage glyph(label.size(), QImage::Format_RGB32);
    glyph.fill(Qt::white);
    QPainter painter(&glyph);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(left + metrics.horizontalAdvance(text.left(i)), baseline, QString(text[i]));
    painter.end();
    const QRect box = InkBounds(glyph).adjusted(-1, -1, 1, 1);
    double best = 0.0;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -6; dx <= 6; ++dx) {
        int both = 0, either = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
          for (int x = box.left(); x <= box.right(); ++x) {
            const bool wanted = InkAt(glyph, x, y), drawn = InkAt(label, x + dx, y + dy);
            both += wanted && drawn;
            either += wanted || drawn;
          }
        }
        if (either > 0) best = std::max(best, static_cast<double>(both) / either);
      }
    }
    worst = std::min(worst, best);
  }
  return worst;
}

// What every case shares; started once, as the first case begins.
struct WineStage {
  QString program;
  std::optional<QString> failure;
  QTemporaryDir scratch{QDir::tempPath() + "/orvel-wine-e2e-XXXXXX"};
  // Destroyed in reverse: the prefix (and every program in it) first, the display last.
  VirtualDisplay display;
  SoundServer sound;
  WinePrefix prefix;
};

std::unique_ptr<WineStage>& Stage() {
  static std::unique_ptr<WineStage> stage;
  return stage;
}

class WindowsProgram : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { Stage().reset(); }

  void SetUp() override {
    const QString program = qEnvironmentVariable("ORVEL_WINDOWS_PROGRAM");
    if (program.isEmpty()) {
      GTEST_SKIP() << "ORVEL_WINDOWS_PROGRAM names no orvel.exe (scripts/test-windows.sh sets it)";
    }
    const QString missing =
        MissingTool({"Xvfb", "xdotool", "pulseaudio", "pactl", "parec", "wineserver", "import"});
    if (!missing.isEmpty()) GTEST_SKIP() << "needs " << missing.toStdString();
    ASSERT_TRUE(QFileInfo(program).isFile()) << program.toStdString() << " does not exist";
    if (!Stage()) {
      Stage() = std::make_unique<WineStage>();
      WineStage& stage = *Stage();
      stage.program = program;
      if (!stage.display.Start()) {
        stage.failure = QStringLiteral("Xvfb did not start");
      } else {
        stage.failure = stage.sound.Start();
        if (!stage.failure) stage.failure = stage.prefix.Start(stage.display, stage.sound);
      }
    }
    ASSERT_FALSE(Stage()->failure) << Stage()->failure->toStdString();
    ASSERT_TRUE(m_work.isValid());
    std::optional<QString> failure = m_recorder.Start(
        Stage()->sound, Stage()->scratch.filePath(QStringLiteral("monitor-%1.raw").arg(NowMs())));
    ASSERT_FALSE(failure) << failure->toStdString();
    m_xdo.emplace(Stage()->display.Display());
  }

  QString WorkFile(const char* name) const { return m_work.filePath(QString::fromLatin1(name)); }
  std::string Saved(const char* name) const { return ReadAll(WorkFile(name)).toStdString(); }

  void Start(const QProcessEnvironment& environment) {
    ASSERT_TRUE(m_orvel.Start(QStringLiteral(ORVEL_WINE_RUN), {Stage()->program}, environment,
                              m_work.path()));
  }

  void Launch() { Launch(Stage()->prefix.Environment()); }
  void Launch(const QProcessEnvironment& environment) {
    ASSERT_NO_FATAL_FAILURE(Start(environment));
    ASSERT_TRUE(m_orvel.WaitForMainWindow(*m_xdo, 60000)) << "the main window did not appear";
    RecordProperty("window_shown_ms", static_cast<int>(m_orvel.SinceStartMs()));
    const std::optional<DialogOnScreen> dialog = FindDialogOnScreen(m_orvel.ClientRect());
    ASSERT_TRUE(dialog) << "a window of " << m_orvel.ClientRect().width() << " x "
                        << m_orvel.ClientRect().height()
                        << " pixels is no dialog of template 102's size in any base units";
    m_dialog = *dialog;
    RecordProperty("base_units",
                   std::to_string(m_dialog.baseX) + "," + std::to_string(m_dialog.baseY));
  }

  void RecordUntil(std::size_t frames, int timeoutMs = 10000) {
    ASSERT_TRUE(m_recorder.WaitForFrames(frames, timeoutMs)) << "the monitor stopped delivering";
  }

  // Clicks a control of template 102 in its middle; the recording's length just before.
  std::size_t ClickOn(int id) {
    EXPECT_TRUE(m_xdo->MoveTo(m_dialog.Control(id).center()));
    QThread::msleep(30);
    const std::size_t before = m_recorder.Update();
    EXPECT_TRUE(m_xdo->Click());
    return before;
  }

  // Clicks Play on the song of the working folder's song file and waits for its first sound;
  // the frame it came in.
  std::size_t PlayAndWaitForSound() {
    EXPECT_NO_FATAL_FAILURE(RecordUntil(m_recorder.Frames() + Frames(200)));
    const std::size_t clicked = ClickOn(res::IDC_PLAY);
    const std::optional<std::size_t> first = m_recorder.WaitForSound(clicked, 5000);
    EXPECT_TRUE(first) << "the click on Play sounded nothing";
    if (!first) return 0;
    RecordProperty("play_click_to_first_sound_ms", Ms(*first > clicked ? *first - clicked : 0));
    EXPECT_LE(*first, clicked + Frames(kWarmUpMs + kLatencyMs))
        << "the song began " << Ms(*first - clicked) << " ms after the click";
    return *first;
  }

  // The two notes of kHighNotes as played from the first sound on: C's pitch, then D's.
  std::pair<double, double> HighNotesPlayed(std::size_t first) {
    EXPECT_NO_FATAL_FAILURE(RecordUntil(first + 2 * kNoteFrames + Frames(100)));
    const double c = PitchOf(m_recorder.Samples(), first + Frames(100), Frames(500), 900, 1500);
    const double d =
        PitchOf(m_recorder.Samples(), first + kNoteFrames + Frames(100), Frames(500), 900, 1500);
    RecordProperty("o6_c_hz_x100", static_cast<int>(std::lround(c * 100)));
    RecordProperty("o6_d_hz_x100", static_cast<int>(std::lround(d * 100)));
    return {c, d};
  }

  // What the sound server says of Wine's stream while it plays: its buffer's and the sink's
  // latency, in microseconds, as properties of the case.
  void RecordServersLatency() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    Stage()->sound.AddClientEnvironment(environment);
    const std::optional<QByteArray> listing =
        e2e::Run(QStringLiteral("pactl"), {"list", "sink-inputs"}, environment);
    if (!listing) return;
    for (const QByteArray& line : listing->split('\n')) {
      const QByteArray trimmed = line.trimmed();
      for (const char* key : {"Buffer Latency: ", "Sink Latency: "}) {
        if (!trimmed.startsWith(key)) continue;
        const QByteArray value =
            trimmed.mid(static_cast<qsizetype>(std::strlen(key))).split(' ')[0];
        RecordProperty(
            trimmed.left(trimmed.indexOf(':')).replace(' ', '_').toLower().toStdString() + "_us",
            value.toInt());
      }
    }
  }

  // A picture of a window once its painting is done: the same twice in a row.
  QImage SettledPicture(const QString& window) {
    const QString file = Stage()->scratch.filePath("window.png");
    QImage last = Screenshot(Stage()->display.Display(), window, file);
    const qint64 deadline = NowMs() + 10000;
    while (NowMs() < deadline) {
      QThread::msleep(100);
      QImage next = Screenshot(Stage()->display.Display(), window, file);
      if (next == last) return next;
      last = std::move(next);
    }
    ADD_FAILURE() << "the window kept changing";
    return last;
  }

  void CloseWithEscape() {
    ASSERT_TRUE(m_xdo->Focus(m_orvel.Window()));
    ASSERT_TRUE(m_xdo->Key("Escape"));
    ASSERT_TRUE(m_orvel.WaitForExit(20000)) << "Escape did not close the program";
    EXPECT_EQ(m_orvel.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_orvel.Process().exitCode(), 0);
  }

  QTemporaryDir m_work{QDir::tempPath() + "/orvel-wine-e2e-work-XXXXXX"};
  MonitorRecorder m_recorder;
  std::optional<Xdo> m_xdo;
  DialogOnScreen m_dialog;
  Orvel m_orvel;
};

TEST_F(WindowsProgram, ComesUpWithItsCaptionAndItsJapaneseLabelsReadable) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  EXPECT_EQ(QString::fromUtf8(m_xdo->Name(m_orvel.Window())), MainWindowTitle());

  const QImage shot = SettledPicture(m_orvel.Window());
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  // The window as a Windows user sees it, kept where ORVEL_WINDOWS_SCREENSHOT says: the README
  // shows one (docs/window-windows.png).
  const QString keep = qEnvironmentVariable("ORVEL_WINDOWS_SCREENSHOT");
  if (!keep.isEmpty()) {
    EXPECT_TRUE(shot.save(keep)) << keep.toStdString();
  }

  // Each button's label in the picture against the same text drawn in the font that stands in
  // for the dialog's: missing glyphs (boxes, or nothing) or another font would not cover it.
  for (const int id : {res::IDC_PLAY, res::IDC_STOP, res::IDC_CLEAR}) {
    const QString text = FromCp932(ControlOfTheMainWindow(id).text);
    SCOPED_TRACE(text.toStdString());
    // Inside the button's edges.
    const QRect inner =
        m_dialog.Control(id).translated(-m_orvel.ClientRect().topLeft()).adjusted(3, 3, -3, -3);
    const QImage label = shot.copy(inner);
    ASSERT_FALSE(InkBounds(label).isEmpty()) << "the button shows no text";
    const double overlap = WorstGlyphOverlap(label, text);
    EXPECT_GT(overlap, 0.6) << "the label is not drawn as its text in IPA Gothic";
    RecordProperty("label_overlap_" + std::to_string(id),
                   static_cast<int>(std::lround(overlap * 100)));
  }

  // The reference panel shows its lines (Japanese, most of them; their glyphs are the labels').
  const QRect panel =
      m_dialog.Control(res::IDC_REFERENCE).translated(-m_orvel.ClientRect().topLeft());
  int ink = 0;
  for (int y = panel.top(); y <= panel.bottom(); ++y) {
    for (int x = panel.left(); x <= panel.right(); ++x) ink += InkAt(shot, x, y);
  }
  EXPECT_GT(ink, 2000) << "the reference panel is blank";
  RecordProperty("reference_panel_ink", ink);

  // Closed at once, a first run leaves the files of a first run.
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.ini"), SettingsOfAFirstRun().toStdString());
  EXPECT_EQ(Saved("Orvel.mml"), kDemoSong.toStdString());
}

TEST_F(WindowsProgram, PlayClickedSoundsTheDemoSongAndStopClickedSilencesIt) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(RecordUntil(m_recorder.Frames() + Frames(200)));
  EXPECT_LT(LoudestWindowDb(m_recorder.Samples(), 0), kSilenceDb) << "sound before Play";

  const std::size_t clicked = ClickOn(res::IDC_PLAY);
  const std::optional<std::size_t> first = m_recorder.WaitForSound(clicked, 5000);
  ASSERT_TRUE(first) << "the click on Play sounded nothing";
  RecordProperty("play_click_to_first_sound_ms", Ms(*first > clicked ? *first - clicked : 0));
  EXPECT_LE(*first, clicked + Frames(kWarmUpMs + kLatencyMs))
      << "the song began " << Ms(*first - clicked) << " ms after the click";

  // The first note, C in octave 2, with the other channels an octave and two below and above.
  ASSERT_NO_FATAL_FAILURE(RecordUntil(*first + Frames(500)));
  const double pitch = PitchOf(m_recorder.Samples(), *first + Frames(40), Frames(300), 40.0, 120.0);
  EXPECT_NEAR(pitch, kFirstNoteHz, kFirstNoteHz * 0.01) << "measured " << pitch << " Hz";
  RecordProperty("first_note_hz_x100", static_cast<int>(std::lround(pitch * 100)));

  // Stop while the song sounds.
  ASSERT_TRUE(m_xdo->MoveTo(m_dialog.Control(res::IDC_STOP).center()));
  ASSERT_NO_FATAL_FAILURE(RecordUntil(*first + Frames(800)));
  const std::size_t stopped = ClickOn(res::IDC_STOP);
  EXPECT_GT(RmsDb(m_recorder.Samples(), *first, stopped - *first), -40.0)
      << "the song was not sounding when Stop was clicked";
  ASSERT_NO_FATAL_FAILURE(RecordUntil(stopped + Frames(kStopAllowanceMs + 1500)));
  std::size_t where = 0;
  const double loudest =
      LoudestWindowDb(m_recorder.Samples(), stopped + Frames(kStopAllowanceMs), &where);
  EXPECT_LT(loudest, kSilenceDb) << "still " << loudest << " dBFS " << Ms(where - stopped)
                                 << " ms after the click on Stop";
  for (std::size_t at = stopped; at + Frames(20) <= m_recorder.Frames(); at += Frames(10)) {
    if (RmsDb(m_recorder.Samples(), at, Frames(20)) < kSilenceDb) {
      RecordProperty("stop_click_to_silence_ms", Ms(at - stopped));
      break;
    }
  }

  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.ini"), SettingsOfAFirstRun().toStdString());
  EXPECT_EQ(Saved("Orvel.mml"), kDemoSong.toStdString());
}

TEST_F(WindowsProgram, PlayClickedSoundsOctaveSixDAtItsPitch) {
  ASSERT_TRUE(WriteFile(WorkFile("Orvel.mml"), kHighNotes));
  ASSERT_NO_FATAL_FAILURE(Launch());
  const std::size_t first = PlayAndWaitForSound();
  ASSERT_GT(first, 0u);
  RecordServersLatency();
  const auto [c, d] = HighNotesPlayed(first);
  EXPECT_NEAR(c, kHighCHz, kHighCHz * 0.01) << "C measured at " << c << " Hz";
  EXPECT_NEAR(d, kHighDHz, kHighDHz * 0.01) << "D measured at " << d << " Hz";
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.mml"), kHighNotes.toStdString());
}

TEST_F(WindowsProgram, TheDemoSongsRecordingHasNoSampleAboveFullScale) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // The program at rest before anything played, for comparison with it idle after the song.
  QThread::msleep(3000);
  const long long restStart = CpuTicksOf(m_orvel.Pid());
  const qint64 restStartAt = NowMs();
  QThread::msleep(5000);
  const long long beforePlay = CpuTicksOf(m_orvel.Pid());
  const double restSeconds = static_cast<double>(NowMs() - restStartAt) / 1000.0;
  const std::size_t first = PlayAndWaitForSound();
  ASSERT_GT(first, 0u);
  // The whole song: sixteen quarter notes of every channel, and the output's latency.
  ASSERT_NO_FATAL_FAILURE(RecordUntil(first + 16 * kQuarterFrames + Frames(300), 20000));
  // What playing and then being idle cost the program's process, in percent of one core (a
  // measurement for the README, not a test: it depends on the machine).
  const long long played = CpuTicksOf(m_orvel.Pid());
  // Idle again once the last voice has rung out (the built-in voice is 3 s long) and the output
  // has had its seconds of silence: then the same spell as at rest.
  QThread::msleep(6000);
  const long long idleStart = CpuTicksOf(m_orvel.Pid());
  const qint64 idleStartAt = NowMs();
  QThread::msleep(5000);
  const long long idle = CpuTicksOf(m_orvel.Pid());
  if (restStart >= 0 && beforePlay >= 0 && played >= 0 && idleStart >= 0 && idle >= 0) {
    const double tick = 100.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    RecordProperty("before_play_cpu_percent_x100",
                   static_cast<int>(std::lround(
                       100.0 * tick * static_cast<double>(beforePlay - restStart) / restSeconds)));
    RecordProperty(
        "playing_cpu_percent_x100",
        static_cast<int>(std::lround(100.0 * tick * static_cast<double>(played - beforePlay) /
                                     (16 * 0.576 + 0.3))));
    RecordProperty(
        "idle_cpu_percent_x100",
        static_cast<int>(std::lround(100.0 * tick * static_cast<double>(idle - idleStart) /
                                     (static_cast<double>(NowMs() - idleStartAt) / 1000.0))));
  }
  const float peak = PeakFrom(m_recorder.Samples(), 0);
  RecordProperty("peak_dbfs_x100", static_cast<int>(std::lround(2000.0 * std::log10(peak))));
  EXPECT_LE(peak, 1.0f) << "a sample at " << 20.0 * std::log10(peak) << " dBFS";
  // The channels together would peak far above full scale without the limiter: it brings them
  // down to full scale, not far below.
  EXPECT_GT(peak, 0.5f) << "the song is not as loud as it should be";
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
}

TEST_F(WindowsProgram, WithOrvelAudioDsoundTheSystemsDirectSoundPlays) {
  ASSERT_TRUE(WriteFile(WorkFile("Orvel.mml"), kHighNotes));
  QProcessEnvironment environment = Stage()->prefix.Environment();
  environment.insert("ORVEL_AUDIO", "dsound");
  ASSERT_NO_FATAL_FAILURE(Launch(environment));
  const std::size_t first = PlayAndWaitForSound();
  ASSERT_GT(first, 0u);
  const auto [c, d] = HighNotesPlayed(first);
  EXPECT_NEAR(c, kHighCHz, kHighCHz * 0.01) << "C measured at " << c << " Hz";
  // The system's buffers take no rate above 200,000 samples a second: D keeps C's. That it
  // does is what tells the system's mixer from the program's own.
  EXPECT_NEAR(d, c, c * 0.01) << "D measured at " << d << " Hz";
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
}

// The WASAPI output's contract (the Windows test program wasapi_contract_tests.exe, which
// ORVEL_WINDOWS_CONTRACT_TESTS names) against this stage's sound server, where an endpoint opens.
TEST_F(WindowsProgram, TheWasapiOutputKeepsTheOutputsContract) {
  const QString tests = qEnvironmentVariable("ORVEL_WINDOWS_CONTRACT_TESTS");
  if (tests.isEmpty()) GTEST_SKIP() << "ORVEL_WINDOWS_CONTRACT_TESTS names no test program";
  QProcessEnvironment environment = Stage()->prefix.Environment();
  environment.insert("ORVEL_EXPECT_ENDPOINT", "1");
  const std::optional<QByteArray> output =
      e2e::Run(QStringLiteral(ORVEL_WINE_RUN), {tests}, environment, 60000);
  ASSERT_TRUE(output) << "the contract's cases failed under Wine";
  EXPECT_TRUE(output->contains("[  PASSED  ] 2 tests")) << output->toStdString();
  EXPECT_FALSE(output->contains("SKIPPED")) << output->toStdString();
}

TEST_F(WindowsProgram, WithoutASoundServerShowsTheDeviceBoxAndWritesNothing) {
  QProcessEnvironment environment = Stage()->prefix.Environment();
  environment.insert("PULSE_SERVER", "unix:" + Stage()->scratch.filePath("no-server"));
  ASSERT_NO_FATAL_FAILURE(Start(environment));

  const QString caption = FromCp932(res::kDeviceFailureCaption);
  QString box;
  const qint64 deadline = NowMs() + 60000;
  while (box.isEmpty() && NowMs() < deadline && m_orvel.Running()) {
    for (const QString& window : m_xdo->WindowsOf(m_orvel.Pid())) {
      if (QString::fromUtf8(m_xdo->Name(window)) == caption) box = window;
    }
    QThread::msleep(50);
  }
  ASSERT_FALSE(box.isEmpty()) << "no window titled " << caption.toStdString() << " came up";
  // The box alone: the main window never shows.
  EXPECT_EQ(m_xdo->WindowsOf(m_orvel.Pid()), QStringList{box});
  EXPECT_FALSE(SettledPicture(box).isNull());

  ASSERT_TRUE(m_xdo->Focus(box));
  ASSERT_TRUE(m_xdo->Key("Return"));
  ASSERT_TRUE(m_orvel.WaitForExit(20000)) << "the program went on after the box";
  EXPECT_EQ(m_orvel.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_orvel.Process().exitCode(), 1) << "a start-up that failed must say so";
  EXPECT_EQ(QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{})
      << "files were written";
}

// The window of the program titled caption, once it shows; empty when none did in time.
QString WaitForWindowTitled(const Xdo& xdo, Orvel& orvel, const QString& caption,
                            int timeoutMs = 20000) {
  const qint64 deadline = NowMs() + timeoutMs;
  while (NowMs() < deadline && orvel.Running()) {
    for (const QString& window : xdo.WindowsOf(orvel.Pid())) {
      if (QString::fromUtf8(xdo.Name(window)) == caption) return window;
    }
    QThread::msleep(50);
  }
  return {};
}

// How a screenshot's pixels read: the editor's background is white, the margin and the window's
// face are not, text is darker still.
bool WhiteAt(const QImage& picture, int x, int y) {
  return picture.valid(x, y) && qGray(picture.pixel(x, y)) >= 250;
}
bool TextAt(const QImage& picture, int x, int y) {
  return picture.valid(x, y) && qGray(picture.pixel(x, y)) < 170;
}

// The user's window config the program keeps in the prefix's application data folder; empty
// when there is none.
QString WindowConfigFile() {
  const QString prefix = Stage()->prefix.Environment().value(QStringLiteral("WINEPREFIX"));
  QDir users(prefix + QStringLiteral("/drive_c/users"));
  for (const QString& user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString file = users.filePath(user + QStringLiteral("/AppData/Roaming/orvel/window"));
    if (QFileInfo(file).isFile()) return file;
  }
  return {};
}

TEST_F(WindowsProgram, ExportByTheMenuWritesTheSamplesOfTheLinuxRender) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // A right click on the window outside its two text boxes (which have menus of their own):
  // inside the etched frame around the buttons, between Stop and Clear.
  const QRect stop = m_dialog.Control(res::IDC_STOP);
  const QRect clear = m_dialog.Control(res::IDC_CLEAR);
  ASSERT_TRUE(m_xdo->MoveTo(QPoint((stop.right() + clear.left()) / 2, stop.center().y())));
  ASSERT_TRUE(m_xdo->Run({"click", "3"}));
  QThread::msleep(500);
  // The menu's third item, after open and save as, is the export.
  ASSERT_TRUE(m_xdo->Key("Down Down Down Return"));

  const QString options =
      WaitForWindowTitled(*m_xdo, m_orvel, FromCp932(res::kExportOptionsCaption));
  ASSERT_FALSE(options.isEmpty()) << "the export's options box did not come up";
  ASSERT_TRUE(m_xdo->Focus(options));
  ASSERT_TRUE(m_xdo->Key("Return"));  // OK, with the options as they are

  const QString files = WaitForWindowTitled(*m_xdo, m_orvel, FromCp932(res::kExportCommand));
  ASSERT_FALSE(files.isEmpty()) << "the export's file dialog did not come up";
  ASSERT_TRUE(m_xdo->Focus(files));
  QThread::msleep(300);
  // The name typed without its suffix: the WAV filter's is added.
  ASSERT_TRUE(m_xdo->Run({"type", "--delay", "20", "exported"}));
  ASSERT_TRUE(m_xdo->Key("Return"));

  const QString written = WorkFile("exported.wav");
  const qint64 deadline = NowMs() + 60000;
  while (!QFileInfo::exists(written) && NowMs() < deadline) QThread::msleep(100);
  ASSERT_TRUE(QFileInfo::exists(written)) << "no exported.wav was written";

  // The same song by the Linux build's renderer, with the same options.
  QFile song(WorkFile("linux.mml"));
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  song.write(kDemoSong);
  song.close();
  const std::optional<QByteArray> rendered = e2e::Run(
      QStringLiteral(ORVEL_RENDER_PATH), {"-o", WorkFile("linux.wav"), WorkFile("linux.mml")},
      QProcessEnvironment::systemEnvironment(), 120000);
  ASSERT_TRUE(rendered) << "the Linux render failed";
  const QByteArray windows = ReadAll(written);
  const QByteArray theirs = ReadAll(WorkFile("linux.wav"));
  ASSERT_GT(theirs.size(), 44);
  ASSERT_EQ(windows.size(), theirs.size());
  // The data chunk (after the 44-byte header) holds the samples; the headers are equal too.
  EXPECT_TRUE(windows.mid(44) == theirs.mid(44)) << "the samples differ";
  EXPECT_TRUE(windows.left(44) == theirs.left(44)) << "the headers differ";
  // The export left nothing else behind: no temporary file beside it.
  const QStringList left = QDir(m_work.path()).entryList({"exported*"}, QDir::Files | QDir::Hidden);
  EXPECT_EQ(left, QStringList{"exported.wav"});

  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
}

TEST_F(WindowsProgram, LineNumbersFindingsListAndAGrowingWindowAsThePersonUsesThem) {
  // A tempo line, a line of notes, and a volume without its number on line 3: the one finding.
  const QByteArray song = "T120 L8 O4\r\nCDEF GAB>C\r\nV C\r\n";
  ASSERT_TRUE(WriteFile(WorkFile("Orvel.mml"), song));
  ASSERT_NO_FATAL_FAILURE(Launch());
  const QPoint origin = m_orvel.ClientRect().topLeft();
  const auto inPicture = [&origin](const QRect& onScreen) { return onScreen.translated(-origin); };
  const QRect editor = inPicture(m_dialog.Control(res::IDC_SONG));
  const int lineHeight = m_dialog.baseY;  // the dialog font's height is its vertical base unit
  // Right-clicked outside the text boxes, between Stop and Clear, the window's menu; its items
  // reached with the arrow keys: open, save as, export, new, save, recent files, then the line
  // numbers and the findings list.
  const QPoint outsideTheBoxes(m_dialog.client.left() + MulDiv(148, m_dialog.baseX, 4),
                               m_dialog.client.top() + MulDiv(183, m_dialog.baseY, 8));
  const auto menuItem = [&](int downs) {
    ASSERT_TRUE(m_xdo->MoveTo(outsideTheBoxes));
    ASSERT_TRUE(m_xdo->Run({"click", "3"}));
    QThread::msleep(300);
    for (int i = 0; i < downs; ++i) ASSERT_TRUE(m_xdo->Key("Down"));
    ASSERT_TRUE(m_xdo->Key("Return"));
    QThread::msleep(300);
  };

  const QImage plain = SettledPicture(m_orvel.Window());
  ASSERT_FALSE(plain.isNull());
  ASSERT_NO_FATAL_FAILURE(menuItem(7));
  const QImage numbered = SettledPicture(m_orvel.Window());
  ASSERT_FALSE(numbered.isNull());
  // The left edge inside the editor's border: white before, the margin's face after, with the
  // numbers of the four lines (the last one empty) in it and none further down.
  int whiteBefore = 0, whiteAfter = 0;
  for (int y = editor.top() + 3; y < editor.bottom() - 3; ++y) {
    whiteBefore += WhiteAt(plain, editor.left() + 3, y);
    whiteAfter += WhiteAt(numbered, editor.left() + 3, y);
  }
  const int rows = editor.height() - 6;
  EXPECT_GT(whiteBefore, rows * 9 / 10) << "the editor's left edge is not white without numbers";
  EXPECT_LT(whiteAfter, rows / 10) << "no margin beside the editor";
  const auto inkInMargin = [&](int line) {
    int ink = 0;
    for (int y = editor.top() + 2 + line * lineHeight;
         y < editor.top() + 2 + (line + 1) * lineHeight; ++y) {
      for (int x = editor.left() + 2; x < editor.left() + 2 + 2 * m_dialog.baseX; ++x)
        ink += TextAt(numbered, x, y);
    }
    return ink;
  };
  for (int line = 0; line < 4; ++line)
    EXPECT_GT(inkInMargin(line), 3) << "no number on line " << line + 1;
  EXPECT_EQ(inkInMargin(6), 0) << "a number beside a line the song does not have";
  RecordProperty("line_one_number_ink", inkInMargin(0));

  // The findings list below the editor, its first entry the volume on line 3; a double click on
  // it puts the cursor there, where a letter typed then lands.
  ASSERT_NO_FATAL_FAILURE(menuItem(8));
  QThread::msleep(800);  // the check follows a moment after start-up
  const int listHeight = std::min(5 * lineHeight + 6, editor.height() / 2);
  const QPoint firstEntry(
      m_dialog.Control(res::IDC_SONG).left() + 30,
      m_dialog.Control(res::IDC_SONG).bottom() + 1 - listHeight + 2 + lineHeight / 2);
  ASSERT_TRUE(m_xdo->MoveTo(firstEntry));
  ASSERT_TRUE(m_xdo->Run({"click", "--repeat", "2", "--delay", "80", "1"}));
  QThread::msleep(300);
  ASSERT_TRUE(m_xdo->Run({"type", "R"}));
  QThread::msleep(300);

  // Grown by its corner, as a person drags it: the window and the editor with it; the buttons
  // keep their size and their place below the editor, Clear at its right edge.
  const QImage small = SettledPicture(m_orvel.Window());
  const std::optional<QRect> before = m_xdo->Geometry(m_orvel.Window());
  ASSERT_TRUE(before);
  // Within the 1024 x 768 screen: the pointer stops at its edge.
  const int dw = 100, dh = 100;
  ASSERT_TRUE(m_xdo->MoveTo(before->bottomRight() - QPoint(1, 1)));
  ASSERT_TRUE(m_xdo->Run({"mousedown", "1"}));
  for (int step = 1; step <= 4; ++step) {
    QThread::msleep(60);
    ASSERT_TRUE(
        m_xdo->MoveTo(before->bottomRight() - QPoint(1, 1) + QPoint(dw * step / 4, dh * step / 4)));
  }
  QThread::msleep(100);
  ASSERT_TRUE(m_xdo->Run({"mouseup", "1"}));
  QThread::msleep(300);
  const std::optional<QRect> after = m_xdo->Geometry(m_orvel.Window());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->size(), before->size() + QSize(dw, dh)) << "the window did not grow";
  const QImage grown = SettledPicture(m_orvel.Window());
  ASSERT_FALSE(grown.isNull());
  const int editorShare = dw / 2;
  const auto sameAt = [&](const QRect& place, QPoint moved) {
    return small.copy(place) == grown.copy(place.translated(moved));
  };
  EXPECT_TRUE(sameAt(inPicture(m_dialog.Control(res::IDC_PLAY)), QPoint(0, dh)))
      << "Play is not where the editor's bottom took it";
  EXPECT_TRUE(sameAt(inPicture(m_dialog.Control(res::IDC_CLEAR)), QPoint(editorShare, dh)))
      << "Clear is not at the editor's grown right edge";
  // The editor's top right corner, its scroll bar's arrow, moved right with its edge; its top
  // left, the margin's first number, stayed.
  const QRect topRight(editor.right() - 20, editor.top(), 21, 16);
  EXPECT_TRUE(sameAt(topRight, QPoint(editorShare, 0))) << "the editor did not grow wider";
  EXPECT_TRUE(sameAt(QRect(editor.left(), editor.top(), 40, 16), QPoint(0, 0)));
  EXPECT_FALSE(sameAt(QRect(editor.left(), editor.bottom() - 3, 40, 4), QPoint(0, 0)))
      << "the editor's bottom edge did not move";
  if (!qEnvironmentVariableIsEmpty("ORVEL_WINDOWS_GROWN_SCREENSHOT"))
    grown.save(qEnvironmentVariable("ORVEL_WINDOWS_GROWN_SCREENSHOT"));

  // Closed, the letter is where the finding is, and the size and toggles are kept for the next
  // run, which comes up at that size.
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.mml"), "T120 L8 O4\r\nCDEF GAB>C\r\nRV C\r\n");
  const QString config = WindowConfigFile();
  ASSERT_FALSE(config.isEmpty()) << "no window config kept";
  const QByteArray kept = ReadAll(config);
  const QSize frame = m_orvel.ClientRect().size() - m_dialog.client.size();
  const QSize client = after->size() - frame;
  EXPECT_TRUE(kept.contains("width=" + QByteArray::number(client.width()) + "\n"))
      << kept.toStdString();
  EXPECT_TRUE(kept.contains("height=" + QByteArray::number(client.height()) + "\n"))
      << kept.toStdString();
  EXPECT_TRUE(kept.contains("line_numbers=1\n")) << kept.toStdString();
  EXPECT_TRUE(kept.contains("diagnostics_list=1\n")) << kept.toStdString();
  ASSERT_NO_FATAL_FAILURE(Start(Stage()->prefix.Environment()));
  ASSERT_TRUE(m_orvel.WaitForMainWindow(*m_xdo, 60000));
  EXPECT_EQ(m_orvel.ClientRect().size(), after->size()) << "the kept size was not used";
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  // The other cases start from the template's size.
  QFile::remove(config);
}

TEST_F(WindowsProgram, WithFollowOnTheEditorKeepsThePlayingNoteInView) {
  // Sixty short lines of one channel, two sixteenths each (a line every 120 ms): the song leaves
  // the editor's twenty or so lines in view after two or three seconds.
  QByteArray song = "T240 L16 O4\r\n";
  for (int line = 0; line < 60; ++line) song += "C D\r\n";
  ASSERT_TRUE(WriteFile(WorkFile("Orvel.mml"), song));
  ASSERT_NO_FATAL_FAILURE(Launch());
  const QRect editor = m_dialog.Control(res::IDC_SONG).translated(-m_orvel.ClientRect().topLeft());
  const QRect topLines(editor.left() + 2, editor.top() + 2, editor.width() - 24,
                       3 * m_dialog.baseY);
  // The menu's tenth item, after export, the editor's toggles and the channel submenu.
  ASSERT_TRUE(m_xdo->MoveTo(QPoint(m_dialog.client.left() + MulDiv(148, m_dialog.baseX, 4),
                                   m_dialog.client.top() + MulDiv(183, m_dialog.baseY, 8))));
  ASSERT_TRUE(m_xdo->Run({"click", "3"}));
  QThread::msleep(300);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(m_xdo->Key("Down"));
  ASSERT_TRUE(m_xdo->Key("Return"));
  QThread::msleep(300);
  const QImage before = SettledPicture(m_orvel.Window());
  ASSERT_FALSE(before.isNull());
  ClickOn(res::IDC_PLAY);
  QThread::msleep(4500);
  const QImage playing = Screenshot(Stage()->display.Display(), m_orvel.Window(),
                                    Stage()->scratch.filePath("following.png"));
  ASSERT_FALSE(playing.isNull());
  EXPECT_NE(before.copy(topLines), playing.copy(topLines))
      << "the view stayed at the song's first lines while the note went below them";
  ClickOn(res::IDC_STOP);
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  const QString config = WindowConfigFile();
  ASSERT_FALSE(config.isEmpty());
  EXPECT_TRUE(ReadAll(config).contains("follow=1\n")) << "追従 was not kept";
  QFile::remove(config);
}

}  // namespace
