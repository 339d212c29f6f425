// The dialog's start-up and shutdown as the core runs them, through a window that records what it
// is asked to do, and the text exchange's rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ControlTextExchange.h"
#include "app/core/DialogWindow.h"
#include "platform/files/CFile.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"

namespace {

namespace fs = std::filesystem;
using Answer = DialogCore::ChangedSongAnswer;
using Calls = std::vector<std::string>;

#ifdef _WIN32
constexpr DWORD kIsADirectory = ERROR_ACCESS_DENIED;
constexpr DWORD kHeldElsewhere = ERROR_SHARING_VIOLATION;
#else
constexpr DWORD kIsADirectory = EISDIR;
constexpr DWORD kHeldElsewhere = EWOULDBLOCK;
#endif

// The core's state at the moment a window step was asked for.
struct Seen {
  bool clockRuns = false;
  bool settingsLoaded = false;
  bool playing = false;
  std::string song;
  std::string reference;
};

class RecordingWindow : public DialogWindow {
 public:
  explicit RecordingWindow(DialogCore& core) : m_core(core) {}

  // The answers and what the editor holds.
  bool deviceOpens = true;
  bool keepsUnsavedChanges = true;  // AskAtClose's answer
  Answer changedSong = Answer::overwrite;
  bool closeAnyway = true;
  std::optional<ByteString> editor;

  Calls calls;
  std::vector<Seen> seen;  // one per call
  std::vector<SaveFailure> failuresShown;

  const Seen& At(const std::string& call, int nth = 0) const {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == call && nth-- == 0) return seen[i];
    }
    static const Seen none;
    ADD_FAILURE() << call << " was not called";
    return none;
  }

  void BuildSystemMenu() override { Record("BuildSystemMenu"); }
  void SetIcons() override { Record("SetIcons"); }
  void StartWindowTimer() override { Record("StartWindowTimer"); }
  void KillWindowTimer() override { Record("KillWindowTimer"); }
  bool OpenSoundDevice() override {
    Record("OpenSoundDevice");
    // A device without a window refuses its cooperative level, as the system's does.
    return m_core.InitSoundDevice(deviceOpens ? DummyWindow() : nullptr);
  }
  void ShowDeviceFailure() override { Record("ShowDeviceFailure"); }
  ControlTexts TakeTexts() override {
    Record("TakeTexts");
    return {editor, std::nullopt};
  }
  void ShowTexts() override { Record("ShowTexts"); }
  bool AskAtClose() override {
    Record("AskAtClose");
    return keepsUnsavedChanges;
  }
  Answer AskChangedSong() override {
    Record("AskChangedSong");
    return changedSong;
  }
  bool AskCloseWithoutSaving(const std::vector<SaveFailure>& failures) override {
    Record("AskCloseWithoutSaving");
    failuresShown = failures;
    return closeAnyway;
  }
  void Started() override { Record("Started"); }
  void Closing() override { Record("Closing"); }
  void Destroyed() override { Record("Destroyed"); }

 private:
  void Record(std::string call) {
    calls.push_back(std::move(call));
    seen.push_back({m_core.ClockTimerId() != 0, m_core.SettingsLoaded(),
                    m_core.Sequencer().m_playing.load(), m_core.Song().str(),
                    m_core.Reference().str()});
  }

  DialogCore& m_core;
};

const Calls kStartUp = {"ShowTexts",       "BuildSystemMenu", "SetIcons", "StartWindowTimer",
                        "OpenSoundDevice", "ShowTexts",       "Started"};
const Calls kShutdown = {"AskAtClose", "TakeTexts",       "ShowTexts",
                         "Closing",    "KillWindowTimer", "Destroyed"};

Calls Concat(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DialogLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeSoundDevice::Install(); }
  void TearDown() override { FakeSoundDevice::Uninstall(); }

  TempWorkingDirectory m_directory;
};

TEST_F(DialogLifecycleTest, StartUpRunsItsStepsInOrderWithTheClockBeforeTheDevice) {
  WriteBytes("Orvel.mml", "T150 C D E");
  DialogCore core;
  RecordingWindow window(core);
  ASSERT_TRUE(core.OnInitDialog(window));
  EXPECT_EQ(window.calls, kStartUp);
  // The controls are filled first with the empty strings, the second time with what was read.
  EXPECT_EQ(window.At("ShowTexts").song, "");
  EXPECT_EQ(window.At("ShowTexts").reference, "");
  EXPECT_TRUE(window.At("StartWindowTimer").clockRuns) << "the clock ticks from before the timer";
  EXPECT_FALSE(window.At("OpenSoundDevice").settingsLoaded);
  EXPECT_EQ(window.At("OpenSoundDevice").reference, "") << "the panel waits for the device";
  const Seen& filled = window.At("ShowTexts", 1);
  EXPECT_TRUE(filled.settingsLoaded);
  EXPECT_EQ(filled.song, "T150 C D E");
  EXPECT_NE(filled.reference.find("ch00-0:"), std::string::npos) << filled.reference;
  EXPECT_FALSE(filled.playing);
  EXPECT_TRUE(window.At("Started").settingsLoaded);
  EXPECT_FALSE(core.WindowGone());

  window.calls.clear();
  window.seen.clear();
  ASSERT_TRUE(core.DestroyWindow(window));
  EXPECT_EQ(window.calls, kShutdown);
  EXPECT_EQ(ReadBytes("Orvel.mml"), "T150 C D E") << "an unchanged editor saves what it read";
  EXPECT_TRUE(fs::is_regular_file("Orvel.ini"));
}

TEST_F(DialogLifecycleTest, WithoutADeviceTheMessageComesThenTheWindowGoesWithNothingWritten) {
  WriteBytes("Orvel.mml", "mine");
  DialogCore core;
  RecordingWindow window(core);
  window.deviceOpens = false;
  EXPECT_FALSE(core.OnInitDialog(window));
  EXPECT_EQ(window.calls,
            Concat({"ShowTexts", "BuildSystemMenu", "SetIcons", "StartWindowTimer",
                    "OpenSoundDevice", "ShowDeviceFailure"},
                   {"TakeTexts", "ShowTexts", "Closing", "KillWindowTimer", "Destroyed"}))
      << "no question, no Started";
  EXPECT_TRUE(window.At("KillWindowTimer").clockRuns);
  EXPECT_FALSE(window.At("Destroyed").clockRuns) << "both timers are gone with the window";
  EXPECT_TRUE(core.WindowGone());
  EXPECT_FALSE(core.SettingsLoaded());
  EXPECT_TRUE(core.Reference().isEmpty());
  EXPECT_FALSE(fs::exists("Orvel.ini"));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "mine");
  // The window's own way out calls it once more: nothing is left to do.
  window.calls.clear();
  EXPECT_FALSE(core.DestroyWindow(window));
  EXPECT_TRUE(window.calls.empty());
}

// Every way closing can go after the user played a song and then edited it: the questions come
// before anything stops, and going back leaves the song playing, the core's text the played one.
TEST_F(DialogLifecycleTest, ClosingAsksFirstSavesTheEditorsTextAndGoesBackWhenTold) {
  struct Case {
    const char* what;
    std::function<void()> arrange;  // after start-up
    bool keepsUnsavedChanges;
    Answer changedSong;
    bool closeAnyway;
    Calls calls;
    bool closes;
    std::optional<std::string> songFile;  // nothing: none there
    std::vector<SaveFailure> failures;
  };
  const auto changedOnDisk = [] { WriteBytes("Orvel.mml", "theirs"); };
  const auto settingsUnwritable = [] { fs::create_directory("Orvel.ini"); };
  const std::vector<Case> cases = {
      {"a plain close", [] {}, true, Answer::overwrite, true, kShutdown, true, "edited", {}},
      {"unsaved changes to the open file, cancelled",
       [] {},
       false,
       Answer::overwrite,
       true,
       {"AskAtClose"},
       false,
       std::nullopt,
       {}},
      {"song file changed on disk, replaced",
       changedOnDisk,
       true,
       Answer::overwrite,
       true,
       Concat({"AskAtClose", "AskChangedSong"}, Calls(kShutdown.begin() + 1, kShutdown.end())),
       true,
       "edited",
       {}},
      {"song file changed on disk, theirs kept",
       changedOnDisk,
       true,
       Answer::leaveTheirs,
       true,
       Concat({"AskAtClose", "AskChangedSong"}, Calls(kShutdown.begin() + 1, kShutdown.end())),
       true,
       "theirs",
       {}},
      {"song file changed on disk, back to the window",
       changedOnDisk,
       true,
       Answer::goBack,
       true,
       {"AskAtClose", "AskChangedSong"},
       false,
       "theirs",
       {}},
      {"settings not saved, closed anyway",
       settingsUnwritable,
       true,
       Answer::overwrite,
       true,
       {"AskAtClose", "TakeTexts", "AskCloseWithoutSaving", "ShowTexts", "Closing",
        "KillWindowTimer", "Destroyed"},
       true,
       "edited",
       {{".\\Orvel.ini", kIsADirectory}}},
      {"settings not saved, back to the window",
       settingsUnwritable,
       true,
       Answer::overwrite,
       false,
       {"AskAtClose", "TakeTexts", "AskCloseWithoutSaving"},
       false,
       "edited",
       {{".\\Orvel.ini", kIsADirectory}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkingDirectory directory;
    DialogCore core;
    RecordingWindow window(core);
    ASSERT_TRUE(core.OnInitDialog(window));
    core.Play({ByteString("T120 [C]0"), std::nullopt});
    c.arrange();
    window.keepsUnsavedChanges = c.keepsUnsavedChanges;
    window.changedSong = c.changedSong;
    window.closeAnyway = c.closeAnyway;
    window.editor = ByteString("edited");
    window.calls.clear();
    window.seen.clear();

    EXPECT_EQ(core.DestroyWindow(window), c.closes);
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(window.failuresShown, c.failures);
    if (c.songFile) {
      EXPECT_EQ(ReadBytes("Orvel.mml"), *c.songFile);
    } else {
      EXPECT_FALSE(fs::exists("Orvel.mml"));
    }
    EXPECT_EQ(core.WindowGone(), c.closes);
    if (c.closes) {
      EXPECT_FALSE(window.At("ShowTexts").playing) << "stopped before the texts are shown";
      EXPECT_EQ(window.At("ShowTexts").song, "edited");
      EXPECT_TRUE(window.At("Closing").clockRuns);
      EXPECT_FALSE(window.At("Destroyed").clockRuns);
      EXPECT_EQ(core.ClockTimerId(), 0u);
    } else {
      EXPECT_TRUE(core.Sequencer().m_playing) << "the music plays on";
      EXPECT_NE(core.ClockTimerId(), 0u);
      EXPECT_EQ(core.Song().str(), "T120 [C]0") << "the playing song's text is left alone";
      // Told otherwise, a later close goes through.
      window.keepsUnsavedChanges = true;
      window.changedSong = Answer::overwrite;
      window.closeAnyway = true;
      EXPECT_TRUE(core.DestroyWindow(window));
      EXPECT_EQ(ReadBytes("Orvel.mml"), "edited");
    }
  }
}

// A song file that could not be read at start-up: the demo song is in the editor, and closing
// keeps the file and says why instead of replacing it with a song it never held.
TEST_F(DialogLifecycleTest, ASongFileNotReadAtStartUpIsKeptAndClosingSaysSo) {
  WriteBytes("Orvel.mml", "old song");
  CFile holder;
  ASSERT_TRUE(
      holder.Open("Orvel.mml", CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
  DialogCore core;
  RecordingWindow window(core);
  ASSERT_TRUE(core.OnInitDialog(window));
  EXPECT_TRUE(window.At("ShowTexts", 1).song.starts_with("L4 O=2 V=100 P=0\r\n"))
      << "the demo song";
  holder.Close();
  window.calls.clear();
  ASSERT_TRUE(core.DestroyWindow(window));
  EXPECT_EQ(window.calls, Calls({"AskAtClose", "TakeTexts", "AskCloseWithoutSaving", "ShowTexts",
                                 "Closing", "KillWindowTimer", "Destroyed"}))
      << "nothing to ask before: the file is not replaced";
  EXPECT_EQ(window.failuresShown, (std::vector<SaveFailure>{{"Orvel.mml", kHeldElsewhere, true}}));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
}

// The window's commands on the core: each takes the controls' changed texts first (nothing for
// an unchanged control, which keeps the song's buffer the channels point into), then acts.
TEST_F(DialogLifecycleTest, EachCommandTakesTheChangedTextsThenActs) {
  DialogCore core;
  ASSERT_TRUE(core.InitSoundDevice(DummyWindow()));
  const auto playing = [&core] { return core.Sequencer().m_playing.load(); };

  core.StoreTexts({ByteString("C:D"), ByteString("panel")});
  EXPECT_EQ(core.Song().str(), "C:D");
  EXPECT_EQ(core.Reference().str(), "panel");
  EXPECT_FALSE(playing());

  const char* buffer = core.Song().constData();
  core.Play({std::nullopt, std::nullopt});
  EXPECT_TRUE(playing());
  EXPECT_EQ(core.Song().constData(), buffer) << "an unchanged editor keeps the buffer";
  EXPECT_EQ(core.Sequencer().m_channels[0].text, buffer);
  EXPECT_EQ(core.Sequencer().m_channels[1].text, buffer + 2);

  // Play while playing starts again from the editor's current text.
  core.Play({ByteString("E"), std::nullopt});
  EXPECT_TRUE(playing());
  EXPECT_EQ(core.Song().str(), "E");
  EXPECT_EQ(core.Sequencer().m_channels[0].text, core.Song().constData());

  // Stop reads no text and keeps the song; a second Stop changes nothing.
  core.Stop();
  EXPECT_FALSE(playing());
  core.Stop();
  EXPECT_FALSE(playing());
  EXPECT_EQ(core.Song().str(), "E");

  core.Play({std::nullopt, std::nullopt});
  core.Clear({ByteString("F"), std::nullopt});
  EXPECT_FALSE(playing());
  EXPECT_TRUE(core.Song().isEmpty());
  EXPECT_EQ(core.Reference().str(), "panel") << "an unchanged panel keeps its text";

  // An empty song starts as any other (its channels are all empty).
  core.Play({std::nullopt, std::nullopt});
  EXPECT_TRUE(playing());
  EXPECT_EQ(core.Sequencer().m_channels[0].text[0], '\0');

  core.StopForClose({ByteString("G"), std::nullopt});
  EXPECT_FALSE(playing());
  EXPECT_EQ(core.Song().str(), "G");
}

TEST(ControlTextExchange, AnUnchangedControlKeepsItsBytesAndAChangedOneIsConverted) {
  const struct {
    const char* what;
    std::string bytes;  // the core's text shown
    ControlLineBreak lineBreak;
    std::u16string shown;  // what the control then holds
    std::u16string edited;
    std::string taken;  // the edited text as bytes
  } cases[] = {
      {"lone CR in the Qt editor", "A\rB", ControlLineBreak::lineFeed, u"A\rB", u"A\rBC", "A\rBC"},
      {"CR LF as one break in the Qt editor", "A\r\nB", ControlLineBreak::lineFeed, u"A\nB",
       u"A\nB\nC", "A\r\nB\r\nC"},
      {"a pasted paragraph break", "", ControlLineBreak::lineFeed, u"", u"A\u2029B", "A\r\nB"},
      {"every break form in the Windows control", "A\rB\nC\r\nD", ControlLineBreak::crLf,
       u"A\r\nB\r\nC\r\nD", u"A\rB\nC", "A\r\nB\r\nC"},
      {"double-byte text", "\x83\x68\x83\x8c", ControlLineBreak::crLf, u"\u30c9\u30ec",
       u"\u30c9\u30ec\u30df", "\x83\x68\x83\x8c\x83\x7e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlTextExchange exchange(c.lineBreak);
    const std::u16string text = exchange.TextOf(c.bytes);
    EXPECT_EQ(text, c.shown);
    exchange.Shown(text);
    EXPECT_EQ(exchange.Taken(text), std::nullopt) << "unchanged: the bytes stay as they are";
    const std::optional<ByteString> taken = exchange.Taken(c.edited);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->str(), c.taken);
    EXPECT_EQ(BytesOfControlText(c.edited, c.lineBreak).str(), c.taken);
  }
  // The rule is what keeps them: the same text taken as if changed gives other bytes.
  EXPECT_EQ(BytesOfControlText(u"A\r\nB", ControlLineBreak::crLf).str(), "A\r\nB");
  EXPECT_NE(
      BytesOfControlText(ControlTextOfBytes("A\rB", ControlLineBreak::crLf), ControlLineBreak::crLf)
          .str(),
      "A\rB");
}

}  // namespace
