#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/profile/Profile.h"
#include "platform/win32/LastError.h"
#include "tests/profile/ProfileTestSupport.h"
#include "tests/support/FileFaults.h"

namespace {

using namespace std::literals;

class ProfileWrite : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    m_path = PathOf("Orvel.ini");
  }
  BOOL Write(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, m_path.c_str());
  }
  std::string m_path;
};

TEST_F(ProfileWrite, SettingsSavedIntoAnEmptyDirectory) {
  ASSERT_TRUE(Write("STATUS", "TOTAL_CH", "4"));
  std::string expected = "[STATUS]\r\nTOTAL_CH=4\r\n";
  for (int channel = 0; channel < 16; ++channel) {
    const std::string section = "VOICE" + std::to_string(channel);
    char value[4096];
    GetPrivateProfileStringA(section.c_str(), "00", "", value, sizeof value, m_path.c_str());
    ASSERT_TRUE(Write(section.c_str(), "00", value));
    expected += "[" + section + "]\r\n00=\r\n";
  }
  EXPECT_EQ(ReadBytes(m_path), expected);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Orvel.ini"});  // no temporary file left
  EXPECT_EQ(GetPrivateProfileIntA("STATUS", "TOTAL_CH", 0, m_path.c_str()), 4u);
}

TEST_F(ProfileWrite, SavingTheSameSettingsAgainChangesNothing) {
  const std::string before =
      "[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=bass.wav\r\n[VOICE1]\r\n00=\r\n";
  WriteBytes(m_path, before);
  ASSERT_TRUE(Write("STATUS", "TOTAL_CH", "2"));
  ASSERT_TRUE(Write("VOICE0", "00", "bass.wav"));
  ASSERT_TRUE(Write("VOICE1", "00", ""));
  EXPECT_EQ(ReadBytes(m_path), before);
}

struct EditCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

class ProfileEdit : public ProfileWrite, public testing::WithParamInterface<EditCase> {};

TEST_P(ProfileEdit, ChangesOnlyTheLinesConcerned) {
  const EditCase& c = GetParam();
  WriteBytes(m_path, c.before);
  EXPECT_TRUE(Write(c.section, c.key, c.value));
  EXPECT_EQ(ReadBytes(m_path), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEdit,
    testing::Values(
        EditCase{"value rewritten in place, the rest byte for byte",
                 "; settings\n[STATUS]\r\n  TOTAL_CH = 4  \r\nX=1\n\n[VOICE0]\r\n00=a", "status",
                 "total_ch", "9", "; settings\n[STATUS]\r\nTOTAL_CH=9\r\nX=1\n\n[VOICE0]\r\n00=a"},
        EditCase{"last line without line end rewritten", "[A]\r\nk=1", "A", "k", "2",
                 "[A]\r\nk=2\r\n"},
        EditCase{"first of duplicate keys rewritten", "[A]\r\nk=1\r\nk=2\r\n", "A", "K", "3",
                 "[A]\r\nk=3\r\nk=2\r\n"},
        EditCase{"first of duplicate sections used", "[A]\r\n[B]\r\n[a]\r\nk=2\r\n", "A", "k", "1",
                 "[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\n"},
        EditCase{"new key at the end of its section, before blank lines",
                 "[A]\r\nk=1\r\n;note\r\n\r\n[B]\r\nj=2\r\n", "A", "n", "v",
                 "[A]\r\nk=1\r\n;note\r\nn=v\r\n\r\n[B]\r\nj=2\r\n"},
        EditCase{"new key into a last section without line end", "[A]\r\nk=1", "A", "n", "v",
                 "[A]\r\nk=1\r\nn=v\r\n"},
        EditCase{"new section at the end", "[A]\r\nk=1\r\n", "B", "j", "2",
                 "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
        EditCase{"new section after a file without line end", "[A]\nk=1", "B", "j", "2",
                 "[A]\nk=1\r\n[B]\r\nj=2\r\n"},
        EditCase{"value bytes written as given", "", "VOICE0", "00", "\x89\xB9.wav",
                 "[VOICE0]\r\n00=\x89\xB9.wav\r\n"},
        EditCase{"null value deletes every line of the key",
                 "[A]\r\nk=1\r\nj=2\r\nK=3\r\n[B]\r\nk=4\r\n", "A", "k", nullptr,
                 "[A]\r\nj=2\r\n[B]\r\nk=4\r\n"},
        EditCase{"null value of an absent key", "[A]\r\nj=2", "A", "k", nullptr, "[A]\r\nj=2"},
        EditCase{"null key deletes the section and its lines",
                 ";top\r\n[A]\r\nk=1\r\n;c\r\n[B]\r\nj=2\r\n[a]\r\nm=3\r\n", "A", nullptr, nullptr,
                 ";top\r\n[B]\r\nj=2\r\n"},
        EditCase{"null key of an absent section", "[A]\r\n", "B", nullptr, nullptr, "[A]\r\n"}),
    [](const testing::TestParamInfo<EditCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct LoneCrCase {
  const char* what;
  std::string before;
  const char* section;
  std::string after;
  friend void PrintTo(const LoneCrCase& c, std::ostream* os) { *os << c.what; }
};

class ProfileAfterALoneCr : public ProfileWrite, public testing::WithParamInterface<LoneCrCase> {};

// Lines end at LF; a file whose last line ends in CR alone must get that line's LF before
// anything is appended, or the new line is glued onto it.
TEST_P(ProfileAfterALoneCr, TheLastLineGetsItsLineFeedFirst) {
  const LoneCrCase& c = GetParam();
  WriteBytes(m_path, c.before);
  ASSERT_TRUE(Write(c.section, "01", "lead.wav"));
  EXPECT_EQ(ReadBytes(m_path), c.after);
  char value[64];
  GetPrivateProfileStringA(c.section, "01", "missing", value, sizeof value, m_path.c_str());
  EXPECT_STREQ(value, "lead.wav");
  GetPrivateProfileStringA("VOICE0", "00", "missing", value, sizeof value, m_path.c_str());
  EXPECT_STREQ(value, c.before.find("00=") != std::string::npos ? "bass.wav" : "missing");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileAfterALoneCr,
    testing::Values(LoneCrCase{"header", "[VOICE0]\r", "VOICE0", "[VOICE0]\r\n01=lead.wav\r\n"},
                    LoneCrCase{"entry", "[VOICE0]\r\n00=bass.wav\r", "VOICE0",
                               "[VOICE0]\r\n00=bass.wav\r\n01=lead.wav\r\n"},
                    LoneCrCase{"comment", "[VOICE0]\r\n00=bass.wav\r\n; mine\r", "VOICE0",
                               "[VOICE0]\r\n00=bass.wav\r\n; mine\r\n01=lead.wav\r\n"},
                    LoneCrCase{"entry before a new section", "[VOICE0]\r\n00=bass.wav\r", "VOICE1",
                               "[VOICE0]\r\n00=bass.wav\r\n[VOICE1]\r\n01=lead.wav\r\n"}),
    [](const testing::TestParamInfo<LoneCrCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct BlankNameCase {
  const char* section;     // names STATUS
  const char* key;         // names TOTAL_CH
  const char* newKey;      // names EXTRA
  const char* newSection;  // names MORE
};

class ProfileBlankNames : public ProfileWrite, public testing::WithParamInterface<BlankNameCase> {};

// As the Windows functions do: blanks around the names passed in are not part of them.
TEST_P(ProfileBlankNames, NamesAreFoundWithoutTheBlanksAroundThem) {
  const BlankNameCase& c = GetParam();
  WriteBytes(m_path, "[STATUS]\r\nTOTAL_CH=4\r\n");
  EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, 0, m_path.c_str()), 4u);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Write(c.section, c.key, "7"));
  EXPECT_EQ(ReadBytes(m_path), "[STATUS]\r\nTOTAL_CH=7\r\n");
  char out[64];
  EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, "", out, sizeof out, m_path.c_str()), 1u);
  EXPECT_STREQ(out, "7");
  EXPECT_EQ(GetPrivateProfileStringA(c.section, nullptr, "", out, sizeof out, m_path.c_str()), 9u);
  EXPECT_STREQ(out, "TOTAL_CH");
  // A new key and a new section are written without the blanks.
  ASSERT_TRUE(Write(c.section, c.newKey, "1"));
  ASSERT_TRUE(Write(c.newSection, c.key, "2"));
  EXPECT_EQ(ReadBytes(m_path), "[STATUS]\r\nTOTAL_CH=7\r\nEXTRA=1\r\n[MORE]\r\nTOTAL_CH=2\r\n");
  // And deleted by them.
  ASSERT_TRUE(Write(c.section, c.key, nullptr));
  ASSERT_TRUE(Write(c.newSection, nullptr, nullptr));
  EXPECT_EQ(ReadBytes(m_path), "[STATUS]\r\nEXTRA=1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileBlankNames,
    testing::Values(BlankNameCase{" STATUS", "TOTAL_CH", " EXTRA", "MORE "},
                    BlankNameCase{"STATUS ", " TOTAL_CH", "EXTRA ", " MORE"},
                    BlankNameCase{"\tSTATUS\t", "TOTAL_CH\t", "\tEXTRA", "\tMORE\t"},
                    BlankNameCase{"  STATUS  ", "  TOTAL_CH  ", "  EXTRA  ", "  MORE  "},
                    // The end-of-file mark old editors leave is a blank in the file too.
                    BlankNameCase{"STATUS\x1A", "\x1ATOTAL_CH", "\vEXTRA\f", "\x1AMORE"}));

// UTF-16 LE text with its byte-order mark, as Notepad saves "Unicode".
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

struct Utf16Case {
  const char* what;
  std::u16string before;
  const char* section;
  const char* key;
  const char* value;  // code page 932, as the program passes it
  std::u16string after;
  friend void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.what; }
};

class ProfileUtf16 : public ProfileWrite, public testing::WithParamInterface<Utf16Case> {};

// A file in UTF-16 stays UTF-16, every character the edit does not concern kept (those code page
// 932 lacks too), and the value written reads back as the bytes given.
TEST_P(ProfileUtf16, TheFileStaysInUtf16) {
  const Utf16Case& c = GetParam();
  WriteBytes(m_path, Utf16File(c.before));
  ASSERT_TRUE(Write(c.section, c.key, c.value));
  EXPECT_EQ(ReadBytes(m_path), Utf16File(c.after));
  if (c.key != nullptr && c.value != nullptr) {
    char out[64];
    GetPrivateProfileStringA(c.section, c.key, "missing", out, sizeof out, m_path.c_str());
    EXPECT_STREQ(out, c.value);
  }
}

// "ド" is U+30C9, 0x83 0x68 in code page 932; "é" and "한" are not in code page 932.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileUtf16,
    testing::Values(
        Utf16Case{"value rewritten", u"[STATUS]\r\nTOTAL_CH=4\r\n", "STATUS", "TOTAL_CH", "16",
                  u"[STATUS]\r\nTOTAL_CH=16\r\n"},
        Utf16Case{"other characters kept", u"; caf\u00E9 \uD55C\r\n[V]\r\n00=a\r\n01=\u00E9\r\n",
                  "V", "00", "b", u"; caf\u00E9 \uD55C\r\n[V]\r\n00=b\r\n01=\u00E9\r\n"},
        Utf16Case{"code page 932 value written as its characters", u"[V]\r\n", "V", "00",
                  "\x83\x68.wav", u"[V]\r\n00=\u30C9.wav\r\n"},
        Utf16Case{"Japanese names found", u"[\u30C9]\r\n00=1\r\n", "\x83\x68", "00", "2",
                  u"[\u30C9]\r\n00=2\r\n"},
        Utf16Case{"section appended", u"[A]\rk=1", "B", "j", "2", u"[A]\rk=1\r\n[B]\r\nj=2\r\n"},
        Utf16Case{"key deleted", u"[A]\r\nk=1\r\nj=2\r\n", "A", "k", nullptr, u"[A]\r\nj=2\r\n"},
        Utf16Case{"only the mark", u"", "A", "k", "1", u"[A]\r\nk=1\r\n"}),
    [](const testing::TestParamInfo<Utf16Case>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct MarkCase {
  const char* what;
  std::string before;  // "[A]\r\n;é\r\nk=1\r\n" after the mark
  std::string after;   // with k=2
};

class ProfileMarkedFile : public ProfileWrite, public testing::WithParamInterface<MarkCase> {};

// Every byte-order mark the system knows: the file is read, and written back in its encoding.
TEST_P(ProfileMarkedFile, IsWrittenBackInItsEncoding) {
  const MarkCase& c = GetParam();
  WriteBytes(m_path, c.before);
  EXPECT_EQ(GetPrivateProfileIntA("A", "k", 9, m_path.c_str()), 1u);
  ASSERT_TRUE(Write("A", "k", "2"));
  EXPECT_EQ(ReadBytes(m_path), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ProfileMarkedFile,
    testing::Values(MarkCase{"UTF-8", "\xEF\xBB\xBF[A]\r\n;\xC3\xA9\r\nk=1\r\n",
                             "\xEF\xBB\xBF[A]\r\n;\xC3\xA9\r\nk=2\r\n"},
                    MarkCase{"UTF-16 LE",
                             "\xFF\xFE[\0A\0]\0\r\0\n\0;\0\xE9\0\r\0\n\0k\0=\0001\0\r\0\n\0"s,
                             "\xFF\xFE[\0A\0]\0\r\0\n\0;\0\xE9\0\r\0\n\0k\0=\0002\0\r\0\n\0"s},
                    MarkCase{"UTF-16 BE",
                             "\xFE\xFF\0[\0A\0]\0\r\0\n\0;\0\xE9\0\r\0\n\0k\0=\0001\0\r\0\n"s,
                             "\xFE\xFF\0[\0A\0]\0\r\0\n\0;\0\xE9\0\r\0\n\0k\0=\0002\0\r\0\n"s}),
    [](const testing::TestParamInfo<MarkCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(ProfileWrite, AUtf16FileIsReadAsItsCharactersInCodePage932) {
  WriteBytes(m_path, Utf16File(u"[STATUS]\rTOTAL_CH=0x10\r[VOICE0]\r\n00=\u30C9\u00E9.wav\r\n"));
  EXPECT_EQ(GetPrivateProfileIntA("STATUS", "TOTAL_CH", 4, m_path.c_str()), 16u);
  char out[64];
  GetPrivateProfileStringA("VOICE0", "00", "", out, sizeof out, m_path.c_str());
  EXPECT_STREQ(out, "\x83\x68?.wav");  // "é" is not in code page 932
  const DWORD count =
      GetPrivateProfileStringA(nullptr, nullptr, "", out, sizeof out, m_path.c_str());
  EXPECT_EQ(std::string(out, count), std::string("STATUS\0VOICE0\0", 14));
}

TEST_F(ProfileWrite, DeletingFromAMissingFileCreatesNone) {
  EXPECT_TRUE(Write("A", "k", nullptr));
  EXPECT_TRUE(Write("A", nullptr, nullptr));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(ProfileWrite, NullSectionOrFileFails) {
  EXPECT_FALSE(Write(nullptr, "k", "v"));
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", nullptr));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(ProfileWrite, UnwritablePlacesFailAndChangeNothing) {
  WriteBytes(PathOf("plain"), "x");
  const std::string inMissingDirectory = PathOf("missing/Orvel.ini");
  const std::string underAFile = PathOf("plain/Orvel.ini");
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", inMissingDirectory.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", underAFile.c_str()));

  // A directory where the file should be is not replaced.
  std::filesystem::create_directory(PathOf("dir.ini"));
  const std::string directory = PathOf("dir.ini");
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", directory.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dir.ini", "plain"}));
  EXPECT_EQ(ReadBytes(PathOf("plain")), "x");
}

TEST_F(ProfileWrite, NonRegularFileIsRefused) {
  const std::string fifo = PathOf("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", fifo.c_str()));
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(GetPrivateProfileIntA("A", "k", 5, fifo.c_str()), 5u);  // nor read, nor blocked on
}

TEST_F(ProfileWrite, ReadOnlyFileFailsAndKeepsItsContent) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  WriteBytes(m_path, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(m_path.c_str(), 0444), 0);
  EXPECT_FALSE(Write("A", "k", "2"));
  EXPECT_EQ(ReadBytes(m_path), "[A]\r\nk=1\r\n");
}

TEST_F(ProfileWrite, ReadOnlyDirectoryFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  WriteBytes(m_path, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
  EXPECT_FALSE(Write("A", "k", "2"));
  EXPECT_EQ(ReadBytes(m_path), "[A]\r\nk=1\r\n");
}

TEST_F(ProfileWrite, PermissionBitsAreKept) {
  WriteBytes(m_path, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
  ASSERT_TRUE(Write("A", "k", "2"));
  struct stat info {};
  ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(m_path), "[A]\r\nk=2\r\n");
}

TEST_F(ProfileWrite, SymbolicLinkIsFollowedAndKept) {
  const std::string target = PathOf("real.ini");
  WriteBytes(target, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::symlink("real.ini", m_path.c_str()), 0);
  ASSERT_TRUE(Write("A", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(m_path));
  EXPECT_EQ(ReadBytes(target), "[A]\r\nk=2\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Orvel.ini", "real.ini"}));
}

TEST_F(ProfileWrite, SymbolicLinkIntoAnotherFolderIsFollowedAndKept) {
  std::filesystem::create_directory(PathOf("conf"));
  const std::string target = PathOf("conf/orvel.ini");
  WriteBytes(target, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("conf/orvel.ini", m_path.c_str()), 0);
  ASSERT_TRUE(Write("A", "j", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(m_path));
  EXPECT_EQ(ReadBytes(target), "[A]\r\nk=1\r\nj=2\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(EntriesOf(PathOf("conf")), std::vector<std::string>{"orvel.ini"});
}

class ProfileWriteFault : public ProfileWrite, public testing::WithParamInterface<ReplaceFault> {};

TEST_P(ProfileWriteFault, TheOldSettingsStayNoTemporaryIsLeftAndTheErrorIsKept) {
  const ReplaceFault& fault = GetParam();
  const std::string before = "[STATUS]\r\nTOTAL_CH=4\r\n";
  WriteBytes(m_path, before);
  SetLastError(0);
  {
    const ScopedReplaceFault inForce(fault);
    EXPECT_FALSE(Write("STATUS", "TOTAL_CH", "9"));
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(fault.error));
  EXPECT_EQ(ReadBytes(m_path), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Orvel.ini"});
}

INSTANTIATE_TEST_SUITE_P(Steps, ProfileWriteFault, testing::ValuesIn(ReplaceFaults()),
                         [](const testing::TestParamInfo<ReplaceFault>& param) {
                           return FaultName(param.param);
                         });

TEST_F(ProfileWrite, AFullDiskLeavesTheOldSettingsAndNoTemporary) {
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << disk.Why();
  const std::string path = disk.File("Orvel.ini");
  const std::string before = "[STATUS]\r\nTOTAL_CH=4\r\n";
  WriteBytes(path, before);
  const std::string huge(1 << 20, 'v');
  EXPECT_FALSE(WritePrivateProfileStringA("VOICE0", "00", huge.c_str(), path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOSPC));
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(EntriesOf(disk.Path()), std::vector<std::string>{"Orvel.ini"});
}

TEST_F(ProfileWrite, BackslashPathInTheCurrentDirectory) {
  // The program names its settings file ".\Orvel.ini", relative to the current directory.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(m_dir);
  const BOOL written = WritePrivateProfileStringA("STATUS", "TOTAL_CH", "16", ".\\Orvel.ini");
  const UINT read = GetPrivateProfileIntA("STATUS", "TOTAL_CH", 4, ".\\Orvel.ini");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(written);
  EXPECT_EQ(read, 16u);
  EXPECT_EQ(ReadBytes(m_path), "[STATUS]\r\nTOTAL_CH=16\r\n");
}

}  // namespace
