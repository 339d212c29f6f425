/*
 * Exercises the Win32 file calls on a POSIX file system: opening, reading, measuring and closing,
 * along with path translation and fixed memory blocks. Two helpers settle the access and the way
 * of opening, which leaves the path and the share mode to the tests. Share modes act as locks
 * between openers, and a refused open gives INVALID_HANDLE_VALUE. Handles have no destructor, so a
 * test must close one before it expects the lock to be gone.
 */
#include "platform/files/Win32File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/CFile.h"
#include "tests/support/TempDir.h"

namespace {

// Only an existing file is opened. By default other readers are admitted, so a test that wants
// sole use passes a share of 0.
HANDLE OpenForReading(const std::string& path, DWORD share = FILE_SHARE_READ) {
  return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// CREATE_ALWAYS makes a missing file and empties an existing one; the default share of 0 asks for
// sole use.
HANDLE CreateForWriting(const std::string& path, DWORD share = 0) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Win32File, OpensMeasuresAndReadsAWholeFile) {
  TempDir dir;
  const std::string path = dir.Write("voice.wav", "RIFF1234WAVE");
  HANDLE file = OpenForReading(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 12u);
  char bytes[32] = {};
  // Preset to a value the call cannot produce, so a count that was never stored would be noticed.
  DWORD read = 99;
  EXPECT_EQ(ReadFile(file, bytes, 32, &read, nullptr), TRUE);  // asking for more is no error
  EXPECT_EQ(read, 12u);
  EXPECT_EQ(std::string(bytes, read), "RIFF1234WAVE");
  read = 99;
  // The end of the file is a success with a count of 0, not a failure; a reading loop has to stop
  // on the count.
  EXPECT_EQ(ReadFile(file, bytes, 32, &read, nullptr), TRUE);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(CloseHandle(file), TRUE);
}

TEST(Win32File, NativePathTurnsBackslashesIntoSlashes) {
  // Only the separators change: the leading dot stays, and a path without backslashes comes back
  // as it was.
  EXPECT_EQ(NativePath(".\\Orvel.ini"), "./Orvel.ini");
  EXPECT_EQ(NativePath("voices\\bass\\a.wav"), "voices/bass/a.wav");
  EXPECT_EQ(NativePath("/abs/plain.wav"), "/abs/plain.wav");
  EXPECT_EQ(NativePath(""), "");
}

TEST(Win32File, BackslashPathsOpenTheNativeFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "sub");
  dir.Write("sub/x.wav", "abc");
  CurrentDirectory here(dir.Path());
  HANDLE file = OpenForReading(".\\sub\\x.wav");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 3u);
  CloseHandle(file);
}

TEST(Win32File, RefusesWhatIsNotAnExistingRegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  // Made as a FIFO to show that existing is not enough; the file must be a regular one.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A pipe without a writer would block a plain open for ever.
  EXPECT_EQ(OpenForReading(fifo), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenForReading(dir.File("missing.wav")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenForReading(dir.Path().string()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST(Win32File, NamesOfMaxPathCharactersOrMoreAreRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "d");
  // Both names stay below the 255 bytes Linux commonly allows for one name, so a refusal can come
  // only from the length of the whole path.
  const std::string leaf254(254, 'x');
  const std::string leaf253(253, 'x');
  dir.Write("d/" + leaf254, "v");
  dir.Write("d/" + leaf253, "w");
  CurrentDirectory here(dir.Path());
  struct NameCase {
    std::string name;
    bool opens;
  };
  // Existing files, spelt in 258 to 262 characters.
  const NameCase cases[] = {{"./d/" + leaf254, true},
                            {"././d/" + leaf253, true},
                            {"././d/" + leaf254, false},
                            {"./././d/" + leaf254, false}};
  // "./d/" and 254 characters make 258, "././d/" and 253 make 259, and both open. With 254 the
  // latter makes 260 and is refused, as is 262: MAX_PATH is 260 and counts the terminating NUL.
  for (const NameCase& c : cases) {
    HANDLE file = OpenForReading(c.name);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.name.size();
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
    }
  }
}

// Two share modes, applied in this order to the same file, and whether the second open gets in
// while the first is still held.
struct SharingCase {
  DWORD firstShare;
  DWORD secondShare;
  bool secondOpens;
  // GoogleTest finds this by argument lookup and prints it for a failing case, instead of the raw
  // bytes of the struct.
  friend void PrintTo(const SharingCase& c, std::ostream* os) {
    *os << "share " << c.firstShare << " then " << c.secondShare;
  }
};

class Win32FileSharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(Win32FileSharing, SecondOpenerIsAdmittedOnlyWhenBothShare) {
  TempDir dir;
  const std::string path = dir.Write("shared.wav", "data");
  const SharingCase& c = GetParam();
  HANDLE first = OpenForReading(path, c.firstShare);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  HANDLE second = OpenForReading(path, c.secondShare);
  EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
  if (second != INVALID_HANDLE_VALUE) {
    CloseHandle(second);
  }
  CloseHandle(first);
  // Closing the first opener lifts its lock.
  HANDLE after = OpenForReading(path, c.secondShare);
  // By now no other handle is open, so even a mode that was refused above must succeed.
  EXPECT_NE(after, INVALID_HANDLE_VALUE);
  CloseHandle(after);
}

// All pairs of sharing and not sharing. A single 0 on either side is enough to refuse the second
// opener, whichever came first.
INSTANTIATE_TEST_SUITE_P(Modes, Win32FileSharing,
                         ::testing::Values(SharingCase{FILE_SHARE_READ, FILE_SHARE_READ, true},
                                           SharingCase{FILE_SHARE_READ, 0, false},
                                           SharingCase{0, FILE_SHARE_READ, false},
                                           SharingCase{0, 0, false}));

TEST(Win32File, SharedReaderIsRefusedWhileAFileIsHeldExclusively) {
  TempDir dir;
  const std::string path = dir.Write("held.wav", "data");
  CFile holder;
  ASSERT_TRUE(
      holder.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
  // The holder is a CFile and the refused opener a plain handle, so the two interfaces must use
  // the same kind of lock.
  EXPECT_EQ(OpenForReading(path), INVALID_HANDLE_VALUE);
}

TEST(Win32File, CreateAlwaysEmptiesAFileOnlyWhenItsLockCanBeHad) {
  TempDir dir;
  const std::string path = dir.Write("out.bin", "previous");
  HANDLE reader = OpenForReading(path);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The reader shares reading, but a writer with share 0 needs the file to itself. The lock has to
  // be had before the file is emptied, or "previous" would be gone below.
  EXPECT_EQ(CreateForWriting(path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(path), "previous");
  CloseHandle(reader);

  HANDLE writer = CreateForWriting(path);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The same call succeeds once the reader is closed, and this time the old content is dropped.
  EXPECT_EQ(GetFileSize(writer, nullptr), 0u);
  char byte = 0;
  DWORD read = 0;
  EXPECT_EQ(ReadFile(writer, &byte, 1, &read, nullptr), FALSE);  // opened for writing only
  CloseHandle(writer);
  EXPECT_EQ(ReadAll(path), "");
  HANDLE created = CreateForWriting(dir.File("new.bin"));
  EXPECT_NE(created, INVALID_HANDLE_VALUE);
  CloseHandle(created);
  EXPECT_TRUE(std::filesystem::exists(dir.File("new.bin")));
}

TEST(Win32File, SizesOfFourGibibytesOrMoreCannotBeToldInOneWord) {
  TempDir dir;
  // The size is split into two 32-bit words: 0x100000005 gives low 5 and high 1. The field alone
  // is the result expected when the caller passes no place for the high word.
  struct SizeCase {
    std::uint64_t size;
    DWORD low;
    DWORD high;
    DWORD alone;
  };
  const SizeCase cases[] = {
      {0, 0, 0, 0},
      {0xFFFFFFFFull, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
      {0x100000000ull, 0, 1, INVALID_FILE_SIZE},
      {0x100000005ull, 5, 1, INVALID_FILE_SIZE},
  };
  // 0xFFFFFFFF still fits in one word but has the same value as INVALID_FILE_SIZE, so without the
  // high word that size looks just like a failure.
  for (const SizeCase& c : cases) {
    const std::string path = dir.Write("sparse.bin", "");
    // truncate extends the file without writing data, so on file systems with sparse files the 4
    // GiB cases take almost no space.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    HANDLE file = OpenForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), c.alone) << c.size;
    // Preset so that a high word of 0 counts as stored and not merely left alone.
    DWORD high = 77;
    EXPECT_EQ(GetFileSize(file, &high), c.low) << c.size;
    EXPECT_EQ(high, c.high) << c.size;
    CloseHandle(file);
  }
}

TEST(Win32File, InvalidHandlesFailEveryCall) {
  char byte = 0;
  DWORD read = 5;
  EXPECT_EQ(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &read, nullptr), FALSE);
  // The count is reset even though the call fails, so a caller that ignores the result does not go
  // on with a stale number.
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(CloseHandle(INVALID_HANDLE_VALUE), FALSE);
  EXPECT_EQ(CloseHandle(nullptr), FALSE);
}

TEST(Win32File, FixedBlocksAreWritableAndFreedWithNullResult) {
  // A request for 0 bytes must still give a block that can be freed. For the others, writing the
  // last byte touches the far end of what was asked for.
  for (std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{262864}}) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
    ASSERT_NE(block, nullptr) << bytes;
    if (bytes != 0) {
      static_cast<char*>(block)[bytes - 1] = 'x';
    }
    // GlobalFree reports success with null and would return the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
}

}  // namespace
