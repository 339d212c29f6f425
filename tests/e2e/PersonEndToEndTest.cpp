// orvel used as a person uses it: the real program on a virtual display, its buttons clicked
// with the mouse where they are drawn, keys pressed, its sound going through a real sound server
// (a private PulseAudio with a null sink) and recorded from the sink's monitor.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/Harness.h"

namespace {

using namespace e2e;

// Time for Stop to act (the next timer call) and for the stream's buffers to drain.
constexpr std::size_t kStopAllowanceFrames = kRate / 10;
constexpr double kSilenceDb = -60.0;

class PersonAtTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString missing = MissingTool({"Xvfb", "xdotool", "pulseaudio", "pactl", "parec"});
    if (!missing.isEmpty()) GTEST_SKIP() << "needs " << missing.toStdString();
    ASSERT_TRUE(m_work.isValid());
    ASSERT_TRUE(m_scratch.isValid());
    ASSERT_TRUE(m_display.Start()) << "Xvfb did not start";
    std::optional<QString> failure = m_sound.Start();
    ASSERT_FALSE(failure) << failure->toStdString();
    failure = m_recorder.Start(m_sound, m_scratch.filePath("monitor.raw"));
    ASSERT_FALSE(failure) << failure->toStdString();
    m_xdo.emplace(m_display.Display());
    m_layout = LayoutOfMainWindow();
    ASSERT_FALSE(m_layout.play.isEmpty());
  }

  QString WorkFile(const char* name) const { return m_work.filePath(QString::fromLatin1(name)); }
  // A file the program left in its working folder; as a string, which a failure prints readably.
  std::string Saved(const char* name) const { return ReadAll(WorkFile(name)).toStdString(); }

  void Launch() {
    ASSERT_TRUE(m_orvel.Start(m_display, m_sound, m_work.path()));
    if (!m_orvel.WaitForMainWindow(*m_xdo) && (!m_orvel.Running() || !m_display.TakesClients())) {
      // The program could not reach the display, or the display lost its socket after it was
      // checked (another test's server, ending, can take a recently used number's socket with
      // it when many run side by side; a connection can be refused while the server resets):
      // the program once more, on a new display. A program that cannot start at all fails
      // there as well.
      m_orvel.Process().kill();
      m_orvel.WaitForExit();
      ASSERT_TRUE(m_display.Start()) << "Xvfb did not start again";
      m_xdo.emplace(m_display.Display());
      ASSERT_TRUE(m_orvel.Start(m_display, m_sound, m_work.path()));
      m_orvel.WaitForMainWindow(*m_xdo);
    }
    ASSERT_FALSE(m_orvel.Window().isEmpty())
        << "the main window did not appear"
        << (m_orvel.Running()
                ? std::string(" (the program still runs)")
                : " (the program ended: status " + std::to_string(m_orvel.Process().exitStatus()) +
                      ", code " + std::to_string(m_orvel.Process().exitCode()) + ")");
    RecordProperty("window_shown_ms", static_cast<int>(m_orvel.SinceStartMs()));
    // The click positions come from the layout computed in this process: it holds on screen
    // only if the window there has the very same size.
    ASSERT_EQ(m_orvel.ClientRect().size(), m_layout.client)
        << "the window on the display is not laid out as the template says";
    // Where the clicks go, for a look at a screenshot when one misses.
    const auto where = [this](const QRect& control) {
      const QPoint centre = m_orvel.CentreOf(control);
      return std::to_string(centre.x()) + "," + std::to_string(centre.y());
    };
    RecordProperty("play_at", where(m_layout.play));
    RecordProperty("stop_at", where(m_layout.stop));
    RecordProperty("clear_at", where(m_layout.clear));
    RecordProperty("editor_at", where(m_layout.song));
  }

  void RecordUntil(std::size_t frames, int timeoutMs = 10000) {
    ASSERT_TRUE(m_recorder.WaitForFrames(frames, timeoutMs)) << "the monitor stopped delivering";
  }

  // Nothing sounds from the window's start-up until now.
  void ExpectSilentSoFar() {
    RecordUntil(m_recorder.Frames() + Frames(200));
    EXPECT_LT(LoudestWindowDb(m_recorder.Samples(), 0), kSilenceDb)
        << "sound before anything was played";
  }

  // Clicks a control and returns the recording's length just before the click.
  std::size_t ClickOn(const QRect& control) {
    EXPECT_TRUE(m_xdo->MoveTo(m_orvel.CentreOf(control)));
    // The pointer rests on the button first, so the frame taken below is the click's own.
    QThread::msleep(30);
    const std::size_t before = m_recorder.Update();
    EXPECT_TRUE(m_xdo->Click());
    return before;
  }

  std::size_t Press(const QString& keys) {
    const std::size_t before = m_recorder.Update();
    EXPECT_TRUE(m_xdo->Key(keys)) << keys.toStdString();
    return before;
  }

  // Silence from `stoppedAt` plus the allowance on, for `forMs` of recording.
  void ExpectSilenceAfter(std::size_t stoppedAt, int forMs, const char* what) {
    ASSERT_NO_FATAL_FAILURE(RecordUntil(stoppedAt + kStopAllowanceFrames + Frames(forMs)));
    std::size_t where = 0;
    const double loudest =
        LoudestWindowDb(m_recorder.Samples(), stoppedAt + kStopAllowanceFrames, &where);
    EXPECT_LT(loudest, kSilenceDb)
        << what << ": still " << loudest << " dBFS " << Ms(where - stoppedAt) << " ms after it";
    if (const std::optional<std::size_t> last = LastLoud(stoppedAt)) {
      RecordProperty(std::string(what) + "_to_silence_ms", Ms(*last - stoppedAt));
    }
  }

  // The last frame above -60 dBFS in a 20 ms window from `from` on, if any.
  std::optional<std::size_t> LastLoud(std::size_t from) const {
    const std::vector<float>& samples = m_recorder.Samples();
    std::optional<std::size_t> last;
    for (std::size_t start = from; start + Frames(20) <= samples.size() / 2; start += Frames(10)) {
      if (RmsDb(samples, start, Frames(20)) >= kSilenceDb) last = start + Frames(20);
    }
    return last;
  }

  void CloseWithEscape() {
    ASSERT_TRUE(m_xdo->Focus(m_orvel.Window()));
    ASSERT_TRUE(m_xdo->Key("Escape"));
    ASSERT_TRUE(m_orvel.WaitForExit(15000)) << "Escape did not close the program";
    EXPECT_EQ(m_orvel.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_orvel.Process().exitCode(), 0);
  }

  // Starts the demo song with a click on Play; the first frame that sounds.
  std::size_t PlayTheDemoSong() {
    const std::size_t clicked = ClickOn(m_layout.play);
    const std::optional<std::size_t> first = m_recorder.WaitForSound(clicked);
    EXPECT_TRUE(first) << "Play sounded nothing";
    return first.value_or(clicked);
  }

  // Destroyed in reverse: the program first, then the recorder, the sound server, the display.
  QTemporaryDir m_work{QDir::tempPath() + "/orvel-e2e-work-XXXXXX"};
  QTemporaryDir m_scratch{QDir::tempPath() + "/orvel-e2e-XXXXXX"};
  VirtualDisplay m_display;
  SoundServer m_sound;
  MonitorRecorder m_recorder;
  std::optional<Xdo> m_xdo;
  MainWindowLayout m_layout;
  Orvel m_orvel;
};

TEST_F(PersonAtTheWindow, PlayClickedWithTheMouseSoundsTheDemoSongFromItsFirstNote) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ExpectSilentSoFar());

  const std::size_t clicked = ClickOn(m_layout.play);
  const std::optional<std::size_t> first = m_recorder.WaitForSound(clicked);
  ASSERT_TRUE(first) << "the click on Play sounded nothing";
  // The recording's length lags the sink a little, never leads it: sound ahead of the click
  // would have been there before it.
  EXPECT_GE(*first + Frames(20), clicked) << "sound came before the click";
  RecordProperty("play_click_to_first_sound_ms", Ms(*first > clicked ? *first - clicked : 0));

  // C lasts 576 ms; the other channels play with it an octave and two below and above.
  ASSERT_NO_FATAL_FAILURE(RecordUntil(*first + kQuarterFrames));
  const double pitch = PitchOf(m_recorder.Samples(), *first + Frames(40), Frames(400), 40.0, 120.0);
  EXPECT_NEAR(pitch, kFirstNoteHz, kFirstNoteHz * 0.01) << "measured " << pitch << " Hz";
  RecordProperty("first_note_hz_x100", static_cast<int>(std::lround(pitch * 100)));

  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.mml"), kDemoSong.toStdString());
}

// After a few seconds with nothing playing the program closes its sound stream (an open one costs
// CPU); Play opens it again, and the first note still sounds whole, promptly, at its pitch.
TEST_F(PersonAtTheWindow, PlayClickedAfterAQuietSpellStillSoundsTheFirstNoteWhole) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(
      RecordUntil(m_recorder.Frames() + Frames(3000)));  // the stream has closed
  ASSERT_NO_FATAL_FAILURE(ExpectSilentSoFar());

  const std::size_t clicked = ClickOn(m_layout.play);
  const std::optional<std::size_t> first = m_recorder.WaitForSound(clicked);
  ASSERT_TRUE(first) << "the click on Play sounded nothing";
  RecordProperty("play_click_after_quiet_spell_to_first_sound_ms",
                 Ms(*first > clicked ? *first - clicked : 0));
  ASSERT_NO_FATAL_FAILURE(RecordUntil(*first + kQuarterFrames));
  const double pitch = PitchOf(m_recorder.Samples(), *first + Frames(40), Frames(400), 40.0, 120.0);
  EXPECT_NEAR(pitch, kFirstNoteHz, kFirstNoteHz * 0.01) << "measured " << pitch << " Hz";
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
}

TEST_F(PersonAtTheWindow, StopClickedDuringARestSilencesEveryVoice) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const std::size_t first = PlayTheDemoSong();
  ASSERT_FALSE(HasFailure());
  // Halfway through the first channel's rest, with C still ringing and the others playing.
  ASSERT_TRUE(m_xdo->MoveTo(m_orvel.CentreOf(m_layout.stop)));
  ASSERT_NO_FATAL_FAILURE(RecordUntil(first + kQuarterFrames + Frames(150)));
  const std::size_t clicked = ClickOn(m_layout.stop);
  ASSERT_LT(clicked, first + 2 * kQuarterFrames - kStopAllowanceFrames)
      << "too late: the rest was over";
  EXPECT_GT(RmsDb(m_recorder.Samples(), first + kQuarterFrames, clicked - first - kQuarterFrames),
            -40.0)
      << "the song was not sounding when Stop was clicked";
  RecordProperty("stop_clicked_after_first_sound_ms", Ms(clicked - first));
  ExpectSilenceAfter(clicked, 1500, "stop_click");
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
}

TEST_F(PersonAtTheWindow, ClearClickedWithTheMouseSilencesAndEmptiesTheEditor) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const std::size_t first = PlayTheDemoSong();
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(RecordUntil(first + kQuarterFrames + Frames(150)));
  const std::size_t clicked = ClickOn(m_layout.clear);
  ExpectSilenceAfter(clicked, 1000, "clear_click");
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  // The file written at close holds what the editor held.
  EXPECT_TRUE(QFileInfo(WorkFile("Orvel.mml")).isFile());
  EXPECT_EQ(Saved("Orvel.mml"), "");
}

struct UndoCase {
  const char* name;
  const char* keys;  // pressed in the editor after Clear
  QByteArray saved;
};

void PrintTo(const UndoCase& undo, std::ostream* out) { *out << undo.name; }

class ClearThenKeys : public PersonAtTheWindow, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(ClearThenKeys, PlaysAndSavesWhatTheEditorShows) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ClickOn(m_layout.clear);
  ClickOn(m_layout.song);
  // Playing tells what the editor holds before the file does: nothing once cleared.
  std::size_t pressed = Press("F5");
  EXPECT_FALSE(m_recorder.WaitForSound(pressed, 600)) << "the cleared editor still played";
  Press(QString::fromLatin1(GetParam().keys));
  pressed = Press("F5");
  if (GetParam().saved.isEmpty()) {
    EXPECT_FALSE(m_recorder.WaitForSound(pressed, 600))
        << "the editor played after " << GetParam().keys;
  } else {
    EXPECT_TRUE(m_recorder.WaitForSound(pressed))
        << "the editor played nothing after " << GetParam().keys;
  }
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.mml"), GetParam().saved.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    PersonAtTheWindow, ClearThenKeys,
    ::testing::Values(UndoCase{"Undo", "ctrl+z", kDemoSong},
                      UndoCase{"UndoRedoShiftZ", "ctrl+z ctrl+shift+z", QByteArray()},
                      UndoCase{"UndoRedoY", "ctrl+z ctrl+y", QByteArray()}),
    [](const ::testing::TestParamInfo<UndoCase>& param) { return std::string(param.param.name); });

TEST_F(PersonAtTheWindow, F5InTheEditorPlaysAndShiftF5Stops) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ClickOn(m_layout.song);
  ASSERT_NO_FATAL_FAILURE(ExpectSilentSoFar());
  const std::size_t pressed = Press("F5");
  const std::optional<std::size_t> first = m_recorder.WaitForSound(pressed);
  ASSERT_TRUE(first) << "F5 in the editor sounded nothing";
  RecordProperty("f5_to_first_sound_ms", Ms(*first > pressed ? *first - pressed : 0));
  ASSERT_NO_FATAL_FAILURE(RecordUntil(*first + Frames(300)));
  const std::size_t stopped = Press("shift+F5");
  ExpectSilenceAfter(stopped, 1000, "shift_f5");
  // The focus stayed in the editor, which typed nothing for either key but takes the next one.
  Press("ctrl+End r");
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.mml"), kDemoSong.toStdString() + "r");
}

// F7 with the cursor on the third note: that note sounds first, at its own pitch (the voice is
// tuned so that rate 44100 plays 262.96 Hz; O2 G plays at rate 16736, O2 C at 11168).
TEST_F(PersonAtTheWindow, F7SoundsTheNoteAtTheCursorFirst) {
  const QByteArray song = "C1 C1 G1 C1";
  QFile file(WorkFile("Orvel.mml"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(song);
  file.close();
  ASSERT_NO_FATAL_FAILURE(Launch());
  ClickOn(m_layout.song);
  Press("ctrl+Home Right Right Right Right Right Right");  // before the G
  ASSERT_NO_FATAL_FAILURE(ExpectSilentSoFar());
  const std::size_t pressed = Press("F7");
  const std::optional<std::size_t> first = m_recorder.WaitForSound(pressed);
  ASSERT_TRUE(first) << "F7 sounded nothing";
  RecordProperty("f7_to_first_sound_ms", Ms(*first > pressed ? *first - pressed : 0));
  ASSERT_NO_FATAL_FAILURE(RecordUntil(*first + Frames(600)));
  const double expected = 262.96 * 16736.0 / 44100.0;
  const double pitch = PitchOf(m_recorder.Samples(), *first + Frames(40), Frames(400), 40.0, 150.0);
  EXPECT_NEAR(pitch, expected, expected * 0.01) << "measured " << pitch << " Hz";
  const std::size_t stopped = Press("F8");
  ExpectSilenceAfter(stopped, 500, "f8");
  ASSERT_NO_FATAL_FAILURE(CloseWithEscape());
  EXPECT_EQ(Saved("Orvel.mml"), song.toStdString()) << "playing from the cursor changes no text";
}

TEST_F(PersonAtTheWindow, SongThatCannotBeSavedAsksBeforeClosing) {
  // A folder where the song file goes: the song cannot be written there.
  ASSERT_TRUE(QDir(m_work.path()).mkdir("Orvel.mml"));
  ASSERT_NO_FATAL_FAILURE(Launch());

  // Waits for the box over the main window; its id.
  const auto waitForBox = [this]() -> QString {
    const qint64 deadline = NowMs() + 10000;
    while (NowMs() < deadline) {
      for (const QString& window : m_xdo->WindowsOf(m_orvel.Pid())) {
        if (window != m_orvel.Window()) return window;
      }
      QThread::msleep(20);
    }
    return {};
  };
  const auto waitForBoxGone = [this]() {
    const qint64 deadline = NowMs() + 10000;
    while (NowMs() < deadline) {
      if (m_xdo->WindowsOf(m_orvel.Pid()) == QStringList{m_orvel.Window()}) return true;
      QThread::msleep(20);
    }
    return false;
  };

  // Escape and Return both take the default answer: back to the window.
  for (const char* answer : {"Escape", "Return"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(m_xdo->Focus(m_orvel.Window()));
    ASSERT_TRUE(m_xdo->Key("Escape"));
    const QString box = waitForBox();
    ASSERT_FALSE(box.isEmpty()) << "no box came up";
    EXPECT_EQ(m_xdo->Name(box), QByteArray("■保存できません"));
    ASSERT_TRUE(m_xdo->Focus(box));
    ASSERT_TRUE(m_xdo->Key(QString::fromLatin1(answer)));
    ASSERT_TRUE(waitForBoxGone()) << "the box stayed";
    EXPECT_TRUE(m_orvel.Running()) << "going back closed the program";
    EXPECT_EQ(m_xdo->WindowsOf(m_orvel.Pid()), QStringList{m_orvel.Window()});
  }

  // Then closing without saving, from the keyboard: Tab from the default button to the other.
  ASSERT_TRUE(m_xdo->Focus(m_orvel.Window()));
  ASSERT_TRUE(m_xdo->Key("Escape"));
  const QString box = waitForBox();
  ASSERT_FALSE(box.isEmpty()) << "no box came up the third time";
  ASSERT_TRUE(m_xdo->Focus(box));
  ASSERT_TRUE(m_xdo->Key("Tab space"));
  ASSERT_TRUE(m_orvel.WaitForExit(15000)) << "closing without saving did not close the program";
  EXPECT_EQ(m_orvel.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_orvel.Process().exitCode(), 0);
  EXPECT_TRUE(QFileInfo(WorkFile("Orvel.mml")).isDir());
  EXPECT_EQ(Saved("Orvel.ini"), SettingsOfAFirstRun().toStdString());
}

}  // namespace
