#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/DialogCore.h"
#include "platform/files/CFile.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/FakeSoundDevice.h"
#include "tests/support/DialogCoreTestAccess.h"

namespace {

namespace fs = std::filesystem;

// The demonstration song, written out independently of the program's own literal.
const std::string kDemoSongBytes =
    "L4 O=2 V=100 P=0\r\nCrDrErFrGrArBr<Cr\r\n:\r\nL8 O=0\r\n[C<C>]16\r\n:\r\n"
    "L16 O=3\r\n[C<C<C<C>>>]15\r\nrC<C>r\r\n";

// The settings file a run leaves when every voice entry is empty.
std::string IniWithEmptyVoices(const std::string& totalChannels) {
  std::string text = "[STATUS]\r\nTOTAL_CH=" + totalChannels + "\r\n";
  for (int c = 0; c < 16; ++c) text += "[VOICE" + std::to_string(c) + "]\r\n00=\r\n";
  return text;
}

// Why a file could not be written, in the system's own codes.
#ifdef _WIN32
constexpr DWORD kIsADirectory = ERROR_ACCESS_DENIED;
constexpr DWORD kHeldElsewhere = ERROR_SHARING_VIOLATION;
constexpr DWORD kTooLarge = ERROR_FILE_TOO_LARGE;
#else
constexpr DWORD kIsADirectory = EISDIR;
constexpr DWORD kHeldElsewhere = EWOULDBLOCK;
constexpr DWORD kTooLarge = EFBIG;
#endif

std::string VoiceLine(int channel, const std::string& name) {
  return "ch" + std::string(channel < 10 ? "0" : "") + std::to_string(channel) + "-0:" + name +
         "\r\n";
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSoundDevice::Install();
    ASSERT_TRUE(m_core.InitSoundDevice(DummyWindow()));
  }
  void TearDown() override { FakeSoundDevice::Uninstall(); }

  // Start-up's part: the demo song, then the settings.
  void Load() {
    m_core.SetDefaultSong();
    m_core.LoadSettings();
  }

  std::string Panel() const { return m_core.Reference().str(); }
  std::string Song() const { return m_core.Song().str(); }

  void ExpectSlot(int slot, const std::string& name) {
    SCOPED_TRACE(slot);
    ASSERT_NE(m_core.Sound().SlotBuffer(slot), nullptr);
    EXPECT_EQ(m_core.Sound().Slot(slot).name, name);
    EXPECT_EQ(m_core.Sound().Slot(slot).priority, slot);
    EXPECT_EQ(m_core.Sound().Slot(slot).loop, 0);
  }

  TempWorkingDirectory m_directory;
  DialogCore m_core;
};

TEST_F(SettingsTest, DefaultSongIsTheNineLiterals) {
  m_core.SetDefaultSong();
  EXPECT_EQ(Song(), kDemoSongBytes);
  EXPECT_EQ(m_core.Song().size(), 94);
}

TEST_F(SettingsTest, FirstRunInAnEmptyDirectoryWritesTheWorkedExample) {
  Load();
  EXPECT_EQ(m_core.Sequencer().m_channelCount, 4);
  EXPECT_EQ(Panel(), VoiceLine(0, "WAVE_PSG1") + VoiceLine(1, "WAVE_PSG1") +
                         VoiceLine(2, "WAVE_PSG1") + VoiceLine(3, "WAVE_NOISE1"));
  ExpectSlot(0, "WAVE_PSG1");
  ExpectSlot(1, "WAVE_PSG1");
  ExpectSlot(2, "WAVE_PSG1");
  ExpectSlot(3, "WAVE_NOISE1");
  EXPECT_EQ(m_core.Sound().SlotBuffer(4), nullptr);
  EXPECT_EQ(Song(), kDemoSongBytes);

  m_core.SaveSettings();
  EXPECT_EQ(ReadBytes("Orvel.ini"), IniWithEmptyVoices("4"));
  EXPECT_EQ(ReadBytes("Orvel.mml"), kDemoSongBytes);
  // Nothing else is left in the directory (no temporary file).
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

struct ChannelCountCase {
  const char* label;
  const char* value;
  int channels;
  const char* writtenBack;
};
void PrintTo(const ChannelCountCase& c, std::ostream* os) { *os << "TOTAL_CH=" << c.value; }

class ChannelCountTest : public SettingsTest,
                         public ::testing::WithParamInterface<ChannelCountCase> {};

TEST_P(ChannelCountTest, BoundsAndWritesBackTheCount) {
  const ChannelCountCase& c = GetParam();
  WriteBytes("Orvel.ini", std::string("[STATUS]\r\nTOTAL_CH=") + c.value + "\r\n");
  Load();
  EXPECT_EQ(m_core.Sequencer().m_channelCount, c.channels);

  std::string voices;
  for (int ch = 0; ch < c.channels; ++ch) {
    voices += VoiceLine(ch, ch == c.channels - 1 ? "WAVE_NOISE1" : "WAVE_PSG1");
  }
  EXPECT_EQ(Panel(), voices);
  for (int ch = 0; ch < c.channels; ++ch) {
    ExpectSlot(ch, ch == c.channels - 1 ? "WAVE_NOISE1" : "WAVE_PSG1");
  }
  EXPECT_EQ(m_core.Sound().SlotBuffer(c.channels > 0 ? c.channels : 0), nullptr);

  m_core.SaveSettings();
  EXPECT_EQ(ReadBytes("Orvel.ini"), IniWithEmptyVoices(c.writtenBack));
}

INSTANTIATE_TEST_SUITE_P(TotalChannels, ChannelCountTest,
                         ::testing::Values(ChannelCountCase{"Sixteen", "16", 16, "16"},
                                           ChannelCountCase{"Seventeen", "17", 15, "15"},
                                           ChannelCountCase{"Thousand", "1000", 15, "15"},
                                           ChannelCountCase{"One", "1", 1, "1"},
                                           ChannelCountCase{"Zero", "0", 0, "0"},
                                           ChannelCountCase{"MinusThree", "-3", -3, "-3"},
                                           ChannelCountCase{"NotANumber", "abc", 0, "0"},
                                           ChannelCountCase{"DigitsThenText", "7x", 7, "7"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST_F(SettingsTest, MissingVoiceFilesGetTheBuiltInVoiceOfTheirPosition) {
  const std::string tooLong(260, 'v');
  WriteBytes("Orvel.ini",
             "[STATUS]\r\nTOTAL_CH=3\r\n[VOICE0]\r\n00=missing.wav\r\n"
             "[VOICE1]\r\n00=WAVE_NOISE1\r\n[VOICE2]\r\n00=" +
                 tooLong + "\r\n");
  Load();
  EXPECT_EQ(Panel(),
            VoiceLine(0, "WAVE_PSG1") + VoiceLine(1, "WAVE_PSG1") + VoiceLine(2, "WAVE_NOISE1"));
  ExpectSlot(0, "WAVE_PSG1");
  ExpectSlot(1, "WAVE_PSG1");
  ExpectSlot(2, "WAVE_NOISE1");

  // Names that failed the test are written back as they stood.
  m_core.SaveSettings();
  const std::string ini = ReadBytes("Orvel.ini");
  EXPECT_NE(ini.find("[VOICE0]\r\n00=missing.wav\r\n"), std::string::npos);
  EXPECT_NE(ini.find("[VOICE1]\r\n00=WAVE_NOISE1\r\n"), std::string::npos);
  EXPECT_NE(ini.find("[VOICE2]\r\n00=" + tooLong + "\r\n"), std::string::npos);
}

TEST_F(SettingsTest, VoiceFileWhoseNameIsABuiltInVoiceLoadsTheBuiltInOne) {
  WriteBytes("WAVE_NOISE1", MakeWave(10));
  WriteBytes("Orvel.ini", "[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=WAVE_NOISE1\r\n");
  Load();
  EXPECT_EQ(Panel(), VoiceLine(0, "WAVE_NOISE1") + VoiceLine(1, "WAVE_NOISE1"));
  ExpectSlot(0, "WAVE_NOISE1");
  // The resource, not the 20-byte file.
  auto* buffer = dynamic_cast<FakeSoundBuffer*>(m_core.Sound().SlotBuffer(0));
  ASSERT_NE(buffer, nullptr);
  EXPECT_GT(buffer->Size(), 20u);
}

struct BadVoiceCase {
  const char* label;
  std::string bytes;
};
void PrintTo(const BadVoiceCase& c, std::ostream* os) { *os << c.label; }

class BadVoiceTest : public SettingsTest, public ::testing::WithParamInterface<BadVoiceCase> {};

// A voice that opens but does not load: its panel line stays, and every later voice moves one
// slot down, leaving the last slot empty.
TEST_P(BadVoiceTest, FailedLoadShiftsTheLaterVoicesDown) {
  WriteBytes("bad.wav", GetParam().bytes);
  WriteBytes("good.wav", MakeWave(300));
  WriteBytes("Orvel.ini",
             "[STATUS]\r\nTOTAL_CH=3\r\n[VOICE0]\r\n00=bad.wav\r\n"
             "[VOICE1]\r\n00=good.wav\r\n");
  Load();
  EXPECT_EQ(Panel(),
            VoiceLine(0, "bad.wav") + VoiceLine(1, "good.wav") + VoiceLine(2, "WAVE_NOISE1"));
  ExpectSlot(0, "good.wav");
  ExpectSlot(1, "WAVE_NOISE1");
  EXPECT_EQ(m_core.Sound().SlotBuffer(2), nullptr);
  auto* good = dynamic_cast<FakeSoundBuffer*>(m_core.Sound().SlotBuffer(0));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->Size(), 600u);
}

std::string WaveWithoutData() {
  std::string bytes = MakeWave(4);
  bytes.replace(36, 4, "junk");
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(VoiceFiles, BadVoiceTest,
                         ::testing::Values(BadVoiceCase{"NotRiff", "this is not a wave file\r\n"},
                                           BadVoiceCase{"Empty", ""},
                                           BadVoiceCase{"NoDataChunk", WaveWithoutData()},
                                           BadVoiceCase{"FormatRefused", MakeWave(30, 24)}),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST_F(SettingsTest, BassExampleKeepsTheFileApartFromNewEmptyEntries) {
  WriteBytes("bass.wav", MakeWave(100));
  WriteBytes("Orvel.ini", "[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=bass.wav\r\n");
  Load();
  EXPECT_EQ(Panel(), VoiceLine(0, "bass.wav") + VoiceLine(1, "WAVE_NOISE1"));
  ExpectSlot(0, "bass.wav");
  ExpectSlot(1, "WAVE_NOISE1");

  m_core.SaveSettings();
  std::string expected = "[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=bass.wav\r\n";
  for (int c = 1; c < 16; ++c) expected += "[VOICE" + std::to_string(c) + "]\r\n00=\r\n";
  EXPECT_EQ(ReadBytes("Orvel.ini"), expected);
}

TEST_F(SettingsTest, SectionsAboveTheChannelCountAreNotReadButKept) {
  WriteBytes("high.wav", MakeWave(50));
  WriteBytes("Orvel.ini", "[STATUS]\r\nTOTAL_CH=1\r\n[VOICE5]\r\n00=high.wav\r\n");
  Load();
  EXPECT_EQ(Panel(), VoiceLine(0, "WAVE_NOISE1"));
  EXPECT_EQ(m_core.Sound().SlotBuffer(1), nullptr);
  m_core.SaveSettings();
  EXPECT_NE(ReadBytes("Orvel.ini").find("[VOICE5]\r\n00=high.wav\r\n"), std::string::npos);
}

TEST_F(SettingsTest, SongWithJapaneseTextAndLineEndsRoundTrips) {
  const std::string song = Utf8ToCp932("ドレミ：テスト～\r\nCDE:\r\n") + "\x81\x60\r\nR\r\n";
  WriteBytes("Orvel.mml", song);
  Load();
  EXPECT_EQ(Song(), song);
  m_core.SaveSettings();
  EXPECT_EQ(ReadBytes("Orvel.mml"), song);
}

TEST_F(SettingsTest, SongFileWithNulBytesIsKeptWhole) {
  const std::string song("CDE\0FGA\0", 8);
  WriteBytes("Orvel.mml", song);
  Load();
  EXPECT_EQ(Song(), song);
  m_core.SaveSettings();
  EXPECT_EQ(ReadBytes("Orvel.mml"), song);
}

TEST_F(SettingsTest, EmptySongFileReplacesTheDemoSong) {
  WriteBytes("Orvel.mml", "");
  Load();
  EXPECT_TRUE(m_core.Song().isEmpty());
  m_core.SaveSettings();
  EXPECT_TRUE(fs::exists("Orvel.mml"));
  EXPECT_EQ(fs::file_size("Orvel.mml"), 0u);
}

TEST_F(SettingsTest, SongFileLockedAtStartUpLeavesTheDemoSong) {
  WriteBytes("Orvel.mml", "CDE");
  CFile other;
  ASSERT_TRUE(other.Open("Orvel.mml", CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
  Load();
  EXPECT_EQ(Song(), kDemoSongBytes);
}

TEST_F(SettingsTest, SongFileLockedByAnotherOpenerIsLeftAsItWas) {
  WriteBytes("Orvel.mml", "old song");
  Load();
  DialogCoreTestAccess::Song(m_core) = "new song";
  CFile other;
  ASSERT_TRUE(other.Open("Orvel.mml", CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
  m_core.SaveSettings();
  other.Close();
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
  EXPECT_EQ(ReadBytes("Orvel.ini"), IniWithEmptyVoices("4"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

#ifndef _WIN32  // resource limits and permission bits
TEST_F(SettingsTest, SongWriteCutShortLeavesTheOldFileIntact) {
  const std::string old = "old song\r\n";
  WriteBytes("Orvel.mml", old);
  Load();
  DialogCoreTestAccess::Song(m_core) = ByteString(std::string(64 * 1024, 'C'));

  // A file size limit makes the write fail part way, as a full disk would.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousAction {};
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  rlimit previousLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
  rlimit limit = previousLimit;
  limit.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  m_core.SaveSettings();
  setrlimit(RLIMIT_FSIZE, &previousLimit);
  sigaction(SIGXFSZ, &previousAction, nullptr);

  EXPECT_EQ(ReadBytes("Orvel.mml"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}
#endif

#ifndef _WIN32  // resource limits and permission bits
TEST_F(SettingsTest, ReadOnlySongFileIsLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  WriteBytes("Orvel.mml", "old song");
  Load();
  fs::permissions("Orvel.mml", fs::perms::owner_read);
  DialogCoreTestAccess::Song(m_core) = "new song";
  m_core.SaveSettings();
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
  EXPECT_EQ(fs::status("Orvel.mml").permissions() & fs::perms::all, fs::perms::owner_read);
}
#endif

#ifndef _WIN32  // resource limits and permission bits
TEST_F(SettingsTest, SongFileInADirectoryWithoutWriteAccessIsLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any directory";
  WriteBytes("Orvel.mml", "old song");
  Load();
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  DialogCoreTestAccess::Song(m_core) = "new song";
  m_core.SaveSettings();
  fs::permissions(".", fs::perms::owner_all);
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
}
#endif

TEST_F(SettingsTest, TooLargeSongFileIsNeitherReadNorReplaced) {
  { std::ofstream sparse("Orvel.mml", std::ios::binary); }
  fs::resize_file("Orvel.mml", 64u * 1024u * 1024u + 1u);
  Load();
  EXPECT_EQ(Song(), kDemoSongBytes);
  m_core.SaveSettings();
  EXPECT_EQ(fs::file_size("Orvel.mml"), 64u * 1024u * 1024u + 1u);
  EXPECT_EQ(ReadBytes("Orvel.ini"), IniWithEmptyVoices("4"));
}

TEST_F(SettingsTest, VoiceSettingsFromAnotherFileTouchNeitherSongNorPanel) {
  WriteBytes("bass.wav", MakeWave(100));
  WriteBytes("other.ini", "[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=bass.wav\r\n");
  WriteBytes("Orvel.mml", "song file");
  m_core.SetDefaultSong();
  EXPECT_EQ(m_core.LoadVoiceSettings(".\\other.ini", nullptr), 2);
  EXPECT_EQ(m_core.Sequencer().m_channelCount, 2);
  ExpectSlot(0, "bass.wav");
  ExpectSlot(1, "WAVE_NOISE1");
  EXPECT_TRUE(m_core.Reference().isEmpty());
  EXPECT_EQ(Song(), kDemoSongBytes);
  EXPECT_EQ(ReadBytes("other.ini"), "[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=bass.wav\r\n");
  EXPECT_FALSE(fs::exists("Orvel.ini"));
}

}  // namespace

// What closing is told about files it could not write: each names the file and the system's
// reason, and the file stays as it was.
// Another name of the song file (a hard link) sees the saved song too: it is written in place.
TEST_F(SettingsTest, AHardLinkedSongFileKeepsItsOtherName) {
  WriteBytes("Orvel.mml", "old song");
  fs::create_hard_link("Orvel.mml", "other.mml");
  Load();
  DialogCoreTestAccess::Song(m_core) = "new song";
  EXPECT_TRUE(m_core.SaveSettings().empty());
  EXPECT_EQ(ReadBytes("Orvel.mml"), "new song");
  EXPECT_EQ(ReadBytes("other.mml"), "new song");
#ifndef _WIN32  // the C runtime under MinGW's std::filesystem reports one link for any file
  EXPECT_EQ(fs::hard_link_count("Orvel.mml"), 2u);
#endif
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3)
      << "no backup or temporary file is left";
}

TEST_F(SettingsTest, CleanSaveReportsNoFailure) {
  Load();
  EXPECT_TRUE(m_core.SaveSettings().empty());
}

TEST_F(SettingsTest, SaveReportsEachFileItCouldNotWriteWithTheReason) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<SaveFailure> expected;
  };
  CFile holder;
  const std::vector<Case> cases = {
      {"song file is a directory",
       [] { fs::create_directory("Orvel.mml"); },
       {{"Orvel.mml", kIsADirectory}}},
      {"settings file is a directory",
       [] { fs::create_directory("Orvel.ini"); },
       {{".\\Orvel.ini", kIsADirectory}}},
      // Locked from start-up on, so never read: kept, and said so.
      {"song file locked by another copy",
       [&] {
         WriteBytes("Orvel.mml", "old song");
         ASSERT_TRUE(
             holder.Open("Orvel.mml", CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
       },
       {{"Orvel.mml", kHeldElsewhere, true}}},
      {"both are directories",
       [] {
         fs::create_directory("Orvel.mml");
         fs::create_directory("Orvel.ini");
       },
       {{".\\Orvel.ini", kIsADirectory}, {"Orvel.mml", kIsADirectory}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkingDirectory directory;
    DialogCore core;
    ASSERT_TRUE(core.InitSoundDevice(DummyWindow()));
    c.arrange();
    core.SetDefaultSong();
    core.LoadSettings();
    DialogCoreTestAccess::Song(core) = "new song";
    EXPECT_EQ(core.SaveSettings(), c.expected);
    holder.Close();
    // A directory stays one; a locked song file keeps its old bytes.
    if (fs::is_regular_file("Orvel.mml")) {
      EXPECT_EQ(ReadBytes("Orvel.mml"),
                c.expected.back().file == "Orvel.mml" ? "old song" : "new song");
    }
  }
}

TEST_F(SettingsTest, SongFileKeptBecauseItCouldNotBeReadIsReported) {
  { std::ofstream sparse("Orvel.mml", std::ios::binary); }
  fs::resize_file("Orvel.mml", 64u * 1024u * 1024u + 1u);
  Load();
  EXPECT_EQ(m_core.SaveSettings(), (std::vector<SaveFailure>{{"Orvel.mml", kTooLarge, true}}));
  EXPECT_EQ(fs::file_size("Orvel.mml"), 64u * 1024u * 1024u + 1u);
}

// A song file that is there but would not open at start-up stays as it was: the demo song in
// the editor is not the user's song. (A lock held by another opener stops root too; permission
// bits only stop other users, which is how the test script runs this again.)
TEST_F(SettingsTest, SongFileWithoutReadAccessAtStartUpIsKeptAndReportedAsNotRead) {
  struct Case {
    const char* what;
    bool needsUnprivileged;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"locked by another opener", false, kHeldElsewhere},
#ifndef _WIN32
      {"write-only (0200)", true, EACCES},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifndef _WIN32
    if (c.needsUnprivileged && ::geteuid() == 0) continue;
#endif
    TempWorkingDirectory directory;
    DialogCore core;
    ASSERT_TRUE(core.InitSoundDevice(DummyWindow()));
    WriteBytes("Orvel.mml", "old song");
    CFile holder;
    if (c.error == kHeldElsewhere) {
      ASSERT_TRUE(
          holder.Open("Orvel.mml", CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
    } else {
      fs::permissions("Orvel.mml", fs::perms::owner_write);
    }
    core.SetDefaultSong();
    core.LoadSettings();
    EXPECT_EQ(core.Song().str(), kDemoSongBytes);
    // By the close the file could be written: it is kept all the same, and the close says why.
    holder.Close();
    fs::permissions("Orvel.mml", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(core.SongFileChangedOnDisk()) << "nothing to ask: it is not replaced";
    EXPECT_EQ(core.SaveSettings(), (std::vector<SaveFailure>{{"Orvel.mml", c.error, true}}));
    EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
    EXPECT_EQ(ReadBytes("Orvel.ini"), IniWithEmptyVoices("4"));
  }
}

// Two copies of the program in one folder: the one that closes second finds the song file that
// the first saved, and replaces it only when the user says so.
TEST_F(SettingsTest, ASongFileSavedByAnotherCopyIsReplacedOnlyWhenTheUserSaysSo) {
  using Answer = DialogCore::ChangedSongAnswer;
  struct Case {
    const char* what;
    Answer answer;
    bool closes;
    std::string file;  // the song file afterwards
  };
  const std::vector<Case> cases = {
      {"overwrite", Answer::overwrite, true, "mine"},
      {"leave theirs", Answer::leaveTheirs, true, "theirs"},
      {"go back", Answer::goBack, false, "theirs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkingDirectory directory;
    WriteBytes("Orvel.mml", "old song");
    DialogCore first;
    DialogCore second;
    for (DialogCore* core : {&first, &second}) {
      ASSERT_TRUE(core->InitSoundDevice(DummyWindow()));
      core->SetDefaultSong();
      core->LoadSettings();
    }
    DialogCoreTestAccess::Song(second) = "theirs";
    ASSERT_FALSE(second.SongFileChangedOnDisk());
    ASSERT_TRUE(second.SaveSettings().empty());

    DialogCoreTestAccess::Song(first) = "mine";
    ASSERT_TRUE(first.SongFileChangedOnDisk());
    EXPECT_EQ(first.AnswerChangedSongFile(c.answer), c.closes);
    if (c.closes) {
      EXPECT_TRUE(first.SaveSettings().empty());
      EXPECT_EQ(ReadBytes("Orvel.ini"), IniWithEmptyVoices("4"));
    }
    EXPECT_EQ(ReadBytes("Orvel.mml"), c.file);
    // Going back and closing again asks again, and leaves nothing of the earlier answer.
    EXPECT_EQ(first.SongFileChangedOnDisk(), c.file != "mine");
  }
}

TEST_F(SettingsTest, OnlyAChangeBySomeoneElseAsksBeforeTheSongFileIsReplaced) {
  struct Case {
    const char* what;
    bool fileAtStartUp;
    std::function<void(DialogCore&)> meanwhile;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"nothing happened", true, [](DialogCore&) {}, false},
      {"no file then, none now", false, [](DialogCore&) {}, false},
      {"this copy saved it before", true,
       [](DialogCore& core) { ASSERT_TRUE(core.SaveSettings().empty()); }, false},
      {"rewritten in place, same size", true,
       [](DialogCore&) {
         {
           std::fstream file("Orvel.mml", std::ios::in | std::ios::out | std::ios::binary);
           file << "new song";
         }
         // The file system's clock ticks in milliseconds: a write this soon after the read
         // could carry the same time, which no person's edit in another program would.
         fs::last_write_time("Orvel.mml",
                             fs::last_write_time("Orvel.mml") + std::chrono::seconds(2));
       },
       true},
      {"made by someone else", false, [](DialogCore&) { WriteBytes("Orvel.mml", "theirs"); }, true},
      {"removed by someone else", true, [](DialogCore&) { fs::remove("Orvel.mml"); }, true},
      {"a folder made in its place", false,
       [](DialogCore&) { ASSERT_TRUE(fs::create_directory("Orvel.mml")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkingDirectory directory;
    if (c.fileAtStartUp) WriteBytes("Orvel.mml", "old song");
    DialogCore core;
    ASSERT_TRUE(core.InitSoundDevice(DummyWindow()));
    core.SetDefaultSong();
    core.LoadSettings();
    c.meanwhile(core);
    EXPECT_EQ(core.SongFileChangedOnDisk(), c.asks);
  }
}

#ifndef _WIN32  // resource limits and permission bits
TEST_F(SettingsTest, ReadOnlyFilesAreReportedAsDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  WriteBytes("Orvel.mml", "old song");
  WriteBytes("Orvel.ini", IniWithEmptyVoices("4"));
  Load();
  fs::permissions("Orvel.mml", fs::perms::owner_read);
  fs::permissions("Orvel.ini", fs::perms::owner_read);
  DialogCoreTestAccess::Song(m_core) = "new song";
  EXPECT_EQ(m_core.SaveSettings(),
            (std::vector<SaveFailure>{{".\\Orvel.ini", EACCES}, {"Orvel.mml", EACCES}}));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
}
#endif
