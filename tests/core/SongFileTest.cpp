/*
 * Exercises WriteSongFile and ReadSongFile on real files, with relative names resolved in a
 * scratch directory or on a small mounted disk set up first in each test. The write tests look
 * past the return value: they compare the bytes on disk, the permissions and, in several cases,
 * the directory listing, so a stray temporary file fails them. The read tests preset the output
 * string to show whether a failed read leaves it alone.
 */
#include "app/core/SongFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win32/LastError.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FileFaults.h"

namespace {

namespace fs = std::filesystem;

TEST(SongFile, CreatesAFileHoldingExactlyTheBytes) {
  TempWorkingDirectory directory;
  // The explicit length 7 is needed because the literal contains a NUL; without it the string
  // would end after \xa0 and drop the last two bytes.
  const std::string bytes("A\r\n\x82\xa0\0Z", 7);
  ASSERT_TRUE(WriteSongFile("Orvel.mml", bytes));
  EXPECT_EQ(ReadBytes("Orvel.mml"), bytes);
  ByteString song = "unchanged";
  EXPECT_EQ(ReadSongFile("Orvel.mml", song), SongFileRead::Loaded);
  EXPECT_EQ(song.str(), bytes);
}

TEST(SongFile, ReplacingKeepsTheOldFilesPermissions) {
  TempWorkingDirectory directory;
  WriteBytes("Orvel.mml", "old");
  fs::permissions("Orvel.mml", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteSongFile("Orvel.mml", "new"));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "new");
  EXPECT_EQ(fs::status("Orvel.mml").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SongFile, BackslashNamesAreProgramPaths) {
  TempWorkingDirectory directory;
  fs::create_directory("songs");
  ASSERT_TRUE(WriteSongFile("songs\\Orvel.mml", "CDE"));
  EXPECT_EQ(ReadBytes("songs/Orvel.mml"), "CDE");
  // A backslash is an ordinary file name character on POSIX systems, so the name has to be
  // converted to reach the songs directory. The count of one also rules out a leftover temporary
  // there.
  EXPECT_EQ(std::distance(fs::directory_iterator("songs"), fs::directory_iterator()), 1);
}

TEST(SongFile, ADirectoryOfThatNameIsNeitherReadNorReplaced) {
  TempWorkingDirectory directory;
  fs::create_directory("Orvel.mml");
  EXPECT_FALSE(WriteSongFile("Orvel.mml", "CDE"));
  EXPECT_TRUE(fs::is_directory("Orvel.mml"));
  ByteString song = "unchanged";
  EXPECT_NE(ReadSongFile("Orvel.mml", song), SongFileRead::Loaded);
  EXPECT_EQ(song, "unchanged");
}

TEST(SongFile, ASymbolicLinkIsFollowedAndKept) {
  TempWorkingDirectory directory;
  fs::create_directory("songs");
  WriteBytes("songs/mine.mml", "old");
  fs::create_symlink("songs/mine.mml", "Orvel.mml");
  ASSERT_TRUE(WriteSongFile("Orvel.mml", "new"));
  EXPECT_TRUE(fs::is_symlink("Orvel.mml"));
  EXPECT_EQ(ReadBytes("songs/mine.mml"), "new");
  // Both directories are listed, since a leftover temporary could sit beside the link or beside
  // its target.
  EXPECT_EQ(EntriesOf("."), (std::vector<std::string>{"Orvel.mml", "songs"}));
  EXPECT_EQ(EntriesOf("songs"), std::vector<std::string>{"mine.mml"});
}

TEST(SongFile, ALinkPlantedUnderTheOldTemporaryNameIsNotWrittenThrough) {
  TempWorkingDirectory directory;
  WriteBytes("victim", "untouched");
  WriteBytes("Orvel.mml", "old");
  const std::string planted = "Orvel.mml." + std::to_string(::getpid()) + ".tmp";
  fs::create_symlink("victim", planted);
  ASSERT_TRUE(WriteSongFile("Orvel.mml", "new"));
  EXPECT_EQ(ReadBytes("victim"), "untouched");
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "new");
}

class SongFileFault : public testing::TestWithParam<ReplaceFault> {};

TEST_P(SongFileFault, TheOldSongStaysNoTemporaryIsLeftAndTheErrorIsKept) {
  const ReplaceFault& fault = GetParam();
  TempWorkingDirectory directory;
  WriteBytes("Orvel.mml", "old song");
  ::chmod("Orvel.mml", 0640);
  // Clearing the error first means the code checked below must come from the failed write.
  SetLastError(0);
  {
    // The inner scope ends the fault before the checks read the disk. GetLastError runs after this
    // destructor, which therefore has to leave the error value intact.
    const ScopedReplaceFault inForce(fault);
    EXPECT_FALSE(WriteSongFile("Orvel.mml", std::string(70000, 'C')));
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(fault.error));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
  EXPECT_EQ(fs::status("Orvel.mml").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"Orvel.mml"});
}

INSTANTIATE_TEST_SUITE_P(Steps, SongFileFault, testing::ValuesIn(ReplaceFaults()),
                         [](const testing::TestParamInfo<ReplaceFault>& param) {
                           return FaultName(param.param);
                         });

TEST(SongFile, AFullDiskLeavesTheOldSongAndNoTemporary) {
  // Locals are destroyed in reverse order, so the CurrentDirectory object goes before the disk it
  // points into.
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << disk.Why();
  const CurrentDirectory here(disk.Path());
  WriteBytes("Orvel.mml", "old song");
  EXPECT_FALSE(WriteSongFile("Orvel.mml", std::string(1 << 20, 'C')));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOSPC));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old song");
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"Orvel.mml"});
}

TEST(SongFile, MissingFileLeavesTheSongAlone) {
  TempWorkingDirectory directory;
  ByteString song = "unchanged";
  EXPECT_EQ(ReadSongFile("Orvel.mml", song), SongFileRead::NotOpened);
  EXPECT_EQ(song, "unchanged");
}

}  // namespace
