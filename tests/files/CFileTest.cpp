/*
 * Opens, reads, writes, flushes and closes real files through CFile and compares the result with
 * what is on the disk. Each test works in its own TempDir and opens with one of two flag sets, one
 * for reading and one for writing, both asking for exclusive use. The locking tests set a CFile
 * against a second CFile or a CreateFileA handle, so both ways of opening must respect the same
 * lock. After a refused write the old bytes are read back, since an open for writing would
 * otherwise empty the file.
 */
#include "platform/files/CFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/Win32File.h"
#include "tests/support/TempDir.h"

namespace {

constexpr UINT kReadMode = CFile::modeRead | CFile::shareExclusive | CFile::typeBinary;
// With modeCreate the open itself makes a missing file and empties an existing one, before a
// single Write.
constexpr UINT kWriteMode =
    CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary;

TEST(CFile, ReadModeReadsAnExistingFile) {
  TempDir dir;
  // The colon also ends the \xa0 escape: a C directly after it would be taken as one more hex
  // digit.
  const std::string song = "L4 O=2\r\n\x82\xa0:CDE";  // CP932 bytes and CR LF, byte for byte
  const std::string path = dir.Write("Orvel.mml", song);
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kReadMode));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetLength(), song.size());
  std::string bytes(64, '\0');
  // 64 bytes are asked of a 14-byte file, so Read has to return the short count; the one-byte Read
  // further down then gives 0 at the end of the file.
  EXPECT_EQ(file.Read(bytes.data(), 64), song.size());
  bytes.resize(song.size());
  EXPECT_EQ(bytes, song);
  EXPECT_EQ(file.Read(bytes.data(), 1), 0u);
  EXPECT_FALSE(file.Write("x", 1));  // opened for reading only
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.Close();  // closing twice is harmless
  EXPECT_EQ(ReadAll(path), song);
}

TEST(CFile, ReadModeRefusesWhatCannotBeOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "sub");
  // A missing file, a folder, a path through a missing folder, a name longer than the 255 bytes
  // Linux file systems commonly allow, and an empty name.
  const std::string names[] = {dir.File("missing.mml"), dir.File("sub"), dir.File("no/such/file"),
                               std::string(300, 'n'), ""};
  for (const std::string& name : names) {
    CFile file;
    EXPECT_FALSE(file.Open(name.c_str(), kReadMode)) << name;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 0u);
  }
  CFile file;
  EXPECT_FALSE(file.Open(nullptr, kReadMode));
}

TEST(CFile, ReadModeIsRefusedWhileAnotherOpenerHoldsAnyLock) {
  TempDir dir;
  const std::string path = dir.Write("voice.wav", "RIFF");
  {
    // This handle lets others read, yet kReadMode wants the file to itself, so even a sharing
    // reader must keep it out.
    HANDLE sharedReader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(sharedReader, INVALID_HANDLE_VALUE);
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), kReadMode));
    CloseHandle(sharedReader);
    // The same object is used again: a refused Open must leave it fit for a later one.
    EXPECT_TRUE(file.Open(path.c_str(), kReadMode));
  }
  // This open succeeds only because the CFile in the block above gave up its lock when it went out
  // of scope.
  CFile holder;
  ASSERT_TRUE(holder.Open(path.c_str(), kReadMode));
  CFile second;
  EXPECT_FALSE(second.Open(path.c_str(), kReadMode));
}

TEST(CFile, ClosingOnDestructionReleasesTheLock) {
  TempDir dir;
  const std::string path = dir.Write("Orvel.ini", "[STATUS]\r\n");
  {
    CFile scoped;
    ASSERT_TRUE(scoped.Open(path.c_str(), kReadMode));
  }
  CFile again;
  EXPECT_TRUE(again.Open(path.c_str(), kReadMode));
}

TEST(CFile, WriteModeCreatesWritesAndFlushes) {
  TempDir dir;
  const std::string path = dir.File("Orvel.mml");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kWriteMode));
  EXPECT_TRUE(file.Write("CDE\r\n", 5));
  EXPECT_TRUE(file.Write("", 0));
  // The length already counts the five bytes before Flush is called.
  EXPECT_EQ(file.GetLength(), 5u);
  EXPECT_TRUE(file.Flush());
  file.Close();
  EXPECT_FALSE(file.Flush());
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_EQ(ReadAll(path), "CDE\r\n");
}

TEST(CFile, WriteModeEmptiesAnUnlockedFile) {
  TempDir dir;
  const std::string path = dir.Write("Orvel.mml", "a much longer previous song");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kWriteMode));
  // Nothing has been written yet, so the length of 0 comes from the open alone.
  EXPECT_EQ(file.GetLength(), 0u);
  file.Close();
  EXPECT_EQ(ReadAll(path), "");
}

TEST(CFile, WriteModeOnALockedFileLeavesItsContentIntact) {
  TempDir dir;
  const std::string path = dir.Write("Orvel.mml", "keep me");
  struct Holder {
    const char* what;
    bool exclusive;
  };
  for (const Holder& holder : {Holder{"shared reader", false}, Holder{"exclusive reader", true}}) {
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, holder.exclusive ? 0 : FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << holder.what;
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), kWriteMode)) << holder.what;
    // Compared while the other handle is still open: emptying the file before asking for its lock
    // would show here as an empty string.
    EXPECT_EQ(ReadAll(path), "keep me") << holder.what;
    CloseHandle(held);
  }
  CFile writer;
  ASSERT_TRUE(writer.Open(path.c_str(), kWriteMode));
  CFile second;
  EXPECT_FALSE(second.Open(path.c_str(), kWriteMode));  // the first writer keeps it
  EXPECT_FALSE(second.Open(path.c_str(), kReadMode));
}

TEST(CFile, WriteModeRefusesDirectoriesAndMissingFolders) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "sub");
  for (const std::string& name : {dir.File("sub"), dir.File("none/Orvel.mml")}) {
    CFile file;
    EXPECT_FALSE(file.Open(name.c_str(), kWriteMode)) << name;
  }
  // A refusal must leave no trace either: the folder is still a folder, and the missing parent was
  // not made on the way.
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "sub"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none"));
}

TEST(CFile, WriteModeRefusesReadOnlyFilesAndFolders) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not stop root from writing";
  }
  TempDir dir;
  const std::string readOnly = dir.Write("ro.mml", "old");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  CFile file;
  EXPECT_FALSE(file.Open(readOnly.c_str(), kWriteMode));
  EXPECT_EQ(ReadAll(readOnly), "old");
  std::filesystem::create_directory(dir.Path() / "locked");
  // 0555 lets the folder be entered but no entry be added, so here creating the file is what
  // fails, not opening an old one.
  ASSERT_EQ(chmod(dir.File("locked").c_str(), 0555), 0);
  EXPECT_FALSE(file.Open(dir.File("locked/Orvel.mml").c_str(), kWriteMode));
}

TEST(CFile, BackslashNamesAreRelativeToTheCurrentDirectory) {
  TempDir dir;
  CurrentDirectory here(dir.Path());
  CFile writer;
  // Linux allows a backslash inside a file name, so an untranslated path would make a file with an
  // odd name instead of Orvel.ini.
  ASSERT_TRUE(writer.Open(".\\Orvel.ini", kWriteMode));
  EXPECT_TRUE(writer.Write("[STATUS]\r\n", 10));
  writer.Close();
  EXPECT_EQ(ReadAll(dir.File("Orvel.ini")), "[STATUS]\r\n");
}

}  // namespace
