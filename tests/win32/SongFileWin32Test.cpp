// The song file replaced on the system's files: what it keeps and what it leaves alone.
#include "app/core/SongFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/CoreTestSupport.h"

namespace {

// That ReplaceFileW keeps the old file's attributes and security is Windows' promise; Wine's
// does not keep them, so it is not checked here.
TEST(SongFileWin32, ReplacingAnExistingFileLeavesItAloneWithTheNewBytes) {
  TempWorkingDirectory directory;
  WriteBytes("Orvel.mml", "old");
  ASSERT_TRUE(WriteSongFile("Orvel.mml", "new")) << GetLastError();
  EXPECT_EQ(ReadBytes("Orvel.mml"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(SongFileWin32, AReadOnlyFileIsLeftAsItWas) {
  TempWorkingDirectory directory;
  WriteBytes("Orvel.mml", "old");
  ASSERT_TRUE(SetFileAttributesW(L"Orvel.mml", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WriteSongFile("Orvel.mml", "new"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
  SetFileAttributesW(L"Orvel.mml", FILE_ATTRIBUTE_NORMAL);
}

TEST(SongFileWin32, AFileAnotherOpenerHoldsIsLeftAsItWas) {
  TempWorkingDirectory directory;
  WriteBytes("Orvel.mml", "old");
  // As another copy of the program holds it while it reads: no sharing at all.
  HANDLE other = CreateFileW(L"Orvel.mml", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteSongFile("Orvel.mml", "new"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(other);
  EXPECT_EQ(ReadBytes("Orvel.mml"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(SongFileWin32, ANewFileIsCreatedWhole) {
  TempWorkingDirectory directory;
  const std::string bytes("L4 O=2\r\n\x95\x5C\0C", 12);
  ASSERT_TRUE(WriteSongFile("Orvel.mml", bytes));
  EXPECT_EQ(ReadBytes("Orvel.mml"), bytes);
  ByteString song;
  EXPECT_EQ(ReadSongFile("Orvel.mml", song), SongFileRead::Loaded);
  EXPECT_EQ(song.str(), bytes);
}

TEST(SongFileWin32, ASongFileHeldByAnotherOpenerIsNotRead) {
  TempWorkingDirectory directory;
  WriteBytes("Orvel.mml", "CDE");
  HANDLE other =
      CreateFileW(L"Orvel.mml", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ByteString song = "unchanged";
  EXPECT_EQ(ReadSongFile("Orvel.mml", song), SongFileRead::Refused);
  EXPECT_EQ(song, "unchanged");
  CloseHandle(other);
}

}  // namespace
