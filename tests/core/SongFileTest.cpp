#include "app/core/SongFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/CoreTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(SongFile, CreatesAFileHoldingExactlyTheBytes) {
  TempWorkingDirectory directory;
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

TEST(SongFile, MissingFileLeavesTheSongAlone) {
  TempWorkingDirectory directory;
  ByteString song = "unchanged";
  EXPECT_EQ(ReadSongFile("Orvel.mml", song), SongFileRead::NotOpened);
  EXPECT_EQ(song, "unchanged");
}

}  // namespace
