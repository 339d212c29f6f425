#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/LastError.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The path a descriptor was opened under, as the kernel tells it.
std::string PathOfDescriptor(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

TEST(ReplaceFile, CreatesANewFileWithTheUmasksPermissions) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(ReplaceFileWhole(dir.File("new.txt"), "abc"));
  ::umask(mask);
  EXPECT_EQ(ReadAll(dir.File("new.txt")), "abc");
  EXPECT_EQ(ModeOf(dir.File("new.txt")) & 07777, 0644u);
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"new.txt"});
}

TEST(ReplaceFile, ReplacingKeepsThePermissionBits) {
  for (const mode_t mode : {0600u, 0640u, 0604u, 0755u, 02640u}) {
    TempDir dir;
    const std::string path = dir.Write("f", "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(ReplaceFileWhole(path, "new")) << std::oct << mode;
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(ModeOf(path) & 07777, mode) << std::oct << mode;
  }
}

TEST(ReplaceFile, AnotherOwnersFileKeepsItsOwnerAndEveryPermissionBit) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged writer may give a file to another owner";
  TempDir dir;
  const std::string path = dir.Write("f", "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 06750), 0);
  ASSERT_TRUE(ReplaceFileWhole(path, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777,
            06750u);  // the set-user and set-group bits survive the change of owner
}

struct LinkCase {
  const char* what;
  const char* link;    // the name written to
  const char* points;  // what the link holds
  const char* target;  // the file that must end up with the new bytes
  bool targetExists;
};

class ReplaceFileLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceFileLinks, TheLinkIsKeptAndTheFileItNamesReplaced) {
  const LinkCase& c = GetParam();
  TempDir dir;
  fs::create_directories(dir.Path() / "sub");
  if (c.targetExists) dir.Write(c.target, "old");
  ASSERT_EQ(::symlink(c.points, dir.File(c.link).c_str()), 0);
  ASSERT_TRUE(ReplaceFileWhole(dir.File(c.link), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.File(c.link)));
  EXPECT_EQ(fs::read_symlink(dir.File(c.link)).string(), c.points);
  EXPECT_EQ(ReadAll(dir.File(c.target)), "new");
  EXPECT_TRUE(S_ISREG(ModeOf(dir.File(c.target))));
  // Nothing else appeared: the temporary went beside the target and was renamed away.
  EXPECT_EQ(EntriesOf(dir.Path() / "sub").size(),
            std::string_view(c.target).starts_with("sub/") ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFileLinks,
                         testing::Values(LinkCase{"relative link", "f", "real", "real", true},
                                         LinkCase{"into a subfolder", "f", "sub/real", "sub/real",
                                                  true},
                                         LinkCase{"dangling link creates its target", "f",
                                                  "sub/made", "sub/made", false}),
                         [](const testing::TestParamInfo<LinkCase>& param) {
                           std::string name = param.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(ReplaceFile, LinkChainsAndAbsoluteLinksAreFollowed) {
  TempDir dir;
  fs::create_directories(dir.Path() / "sub");
  dir.Write("sub/real", "old");
  ASSERT_EQ(::symlink("sub/real", dir.File("g").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("g").c_str(), dir.File("f").c_str()), 0);
  ASSERT_TRUE(ReplaceFileWhole(dir.File("f"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.File("f")));
  EXPECT_TRUE(fs::is_symlink(dir.File("g")));
  EXPECT_EQ(ReadAll(dir.File("sub/real")), "new");
}

TEST(ReplaceFile, ALinkLoopIsRefused) {
  TempDir dir;
  ASSERT_EQ(::symlink("b", dir.File("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", dir.File("b").c_str()), 0);
  EXPECT_FALSE(ReplaceFileWhole(dir.File("a"), "new"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ELOOP));
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"a", "b"}));
}

TEST(ReplaceFile, TheTemporaryIsBesideTheTargetUnderANameNoOneCanGuess) {
  TempDir dir;
  fs::create_directories(dir.Path() / "sub");
  dir.Write("sub/real", "old");
  ASSERT_EQ(::symlink("sub/real", dir.File("f").c_str()), 0);
  std::set<std::string> names;
  for (int i = 0; i < 4; ++i) {
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(dir.File("f")));
    const fs::path temporary = PathOfDescriptor(replacement.Descriptor());
    EXPECT_EQ(temporary.parent_path(), fs::canonical(dir.Path() / "sub"));
    const std::string name = temporary.filename().string();
    EXPECT_TRUE(name.starts_with(".real.")) << name;
    EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(EntriesOf(dir.Path() / "sub"),
            std::vector<std::string>{"real"});  // abandoned ones removed
}

TEST(ReplaceFile, PlantedLinksInTheFolderAreNeverWrittenThrough) {
  TempDir dir;
  const std::string victim = dir.Write("victim", "untouched");
  const std::string path = dir.Write("Orvel.mml", "old");
  // Names an attacker could have guessed, each a link to the victim.
  const std::string planted[] = {"Orvel.mml." + std::to_string(::getpid()) + ".tmp",
                                 ".Orvel.mml.tmp", "Orvel.mml.tmp", ".Orvel.mml.XXXXXX"};
  for (const std::string& name : planted)
    ASSERT_EQ(::symlink(victim.c_str(), dir.File(name).c_str()), 0);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(ReplaceFileWhole(path, "new " + std::to_string(i)));
  EXPECT_EQ(ReadAll(victim), "untouched");
  for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(dir.File(name))) << name;
  EXPECT_EQ(ReadAll(path), "new 19");
  EXPECT_EQ(EntriesOf(dir.Path()).size(), 2u + std::size(planted));
}

TEST(ReplaceFile, WhatIsNoRegularFileIsRefusedWithoutBlocking) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  // A FIFO without a reader cannot even be opened for writing; with one, it is no regular file.
  EXPECT_FALSE(ReplaceFileWhole(fifo, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENXIO));
  const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader);
  EXPECT_FALSE(ReplaceFileWhole(fifo, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_FALSE(ReplaceFileWhole(dir.File("folder"), "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EISDIR));
  EXPECT_FALSE(ReplaceFileWhole(dir.File("missing/f"), "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
  EXPECT_FALSE(ReplaceFileWhole("", "x"));
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(ReplaceFile, AFileLockedByAnotherOpenerIsLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.Write("f", "old");
  const UniqueFd other(::open(path.c_str(), O_RDONLY));
  ASSERT_EQ(::flock(other.Get(), LOCK_SH), 0);
  EXPECT_FALSE(ReplaceFileWhole(path, "new"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EWOULDBLOCK));
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"f"});
}

TEST(ReplaceFile, TheOldFileIsLockedWhileTheReplacementRuns) {
  TempDir dir;
  const std::string path = dir.Write("f", "old");
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Begin(path));
  const UniqueFd other(::open(path.c_str(), O_RDONLY));
  EXPECT_NE(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(replacement.Write("new"));
  ASSERT_TRUE(replacement.Commit());
  EXPECT_EQ(ReadAll(path), "new");
}

TEST(ReplaceFile, ReadOnlyFileIsLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempDir dir;
  const std::string path = dir.Write("f", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(ReplaceFileWhole(path, "new"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EACCES));
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(ModeOf(path) & 07777, 0444u);
}

TEST(ReplaceFile, FolderWithoutWriteAccessIsLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempDir dir;
  const std::string path = dir.Write("f", "old");
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  EXPECT_FALSE(ReplaceFileWhole(path, "new"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EACCES));
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"f"});
}

class ReplaceFileFault : public testing::TestWithParam<ReplaceFault> {};

TEST_P(ReplaceFileFault, TheOldFileStaysAndNoTemporaryIsLeft) {
  const ReplaceFault& fault = GetParam();
  for (const bool oldFile : {true, false}) {
    SCOPED_TRACE(oldFile ? "replacing" : "creating");
    TempDir dir;
    if (oldFile) {
      ASSERT_EQ(::chmod(dir.Write("f", "old").c_str(), 0640), 0);
    }
    SetLastError(0);
    {
      const ScopedReplaceFault inForce(fault);
      const bool replaced = ReplaceFileWhole(dir.File("f"), std::string(100000, 'n'));
      if (!oldFile && fault.needsOldFile) {
        EXPECT_TRUE(replaced);  // the step is never taken
        continue;
      }
      EXPECT_FALSE(replaced);
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(fault.error));
    if (oldFile) {
      EXPECT_EQ(ReadAll(dir.File("f")), "old");
      EXPECT_EQ(ModeOf(dir.File("f")) & 07777, 0640u);
      EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"f"});
    } else {
      EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceFileFault, testing::ValuesIn(ReplaceFaults()),
                         [](const testing::TestParamInfo<ReplaceFault>& param) {
                           return FaultName(param.param);
                         });

struct stat InfoOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

// A file with a second name, "g", beside it (and a symbolic link "l" to it).
struct HardLinkCase {
  const char* what;
  const char* written;  // the name the replacement is given
  std::string old, replacement;
};

void PrintTo(const HardLinkCase& c, std::ostream* os) { *os << c.what; }

class ReplaceFileHardLinks : public testing::TestWithParam<HardLinkCase> {};

TEST_P(ReplaceFileHardLinks, EveryNameSeesTheNewContentAndNothingIsLeftBeside) {
  const HardLinkCase& c = GetParam();
  TempDir dir;
  const std::string f = dir.Write("f", c.old);
  ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
  ASSERT_EQ(::link(f.c_str(), dir.File("g").c_str()), 0);
  ASSERT_EQ(::symlink("f", dir.File("l").c_str()), 0);
  const ino_t inode = InfoOf(f).st_ino;
  ASSERT_TRUE(ReplaceFileWhole(dir.File(c.written), c.replacement));
  for (const char* name : {"f", "g", "l"})
    EXPECT_EQ(ReadAll(dir.File(name)), c.replacement) << name;
  EXPECT_EQ(InfoOf(f).st_ino, inode);
  EXPECT_EQ(InfoOf(f).st_nlink, 2u);
  EXPECT_EQ(ModeOf(f) & 07777, 0640u);
  EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("l"))));
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"f", "g", "l"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFileHardLinks,
                         testing::Values(HardLinkCase{"longer through the first name", "f", "old",
                                                      std::string(200000, 'n')},
                                         HardLinkCase{"shorter through the second name", "g",
                                                      std::string(200000, 'o'), "new"},
                                         HardLinkCase{"emptied through a symbolic link", "l", "old",
                                                      ""}),
                         [](const testing::TestParamInfo<HardLinkCase>& param) {
                           std::string name;
                           for (const char* p = param.param.what; *p != '\0'; ++p)
                             name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

// A failure at any step of writing a linked file in place leaves the old content at every name,
// and neither the temporary file nor the backup beside it.
TEST(ReplaceFile, AFailedInPlaceWriteLeavesTheOldContentAtEveryName) {
  const std::vector<ReplaceFault> faults = {
      {"disk full while writing", ReplaceStep::write, ENOSPC, false},
      {"flush fails", ReplaceStep::sync, EIO, false},
      {"no room for the backup", ReplaceStep::backup, ENOSPC, true},
      {"the copy over the file fails halfway", ReplaceStep::overwrite, EIO, true},
  };
  for (const ReplaceFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    TempDir dir;
    const std::string old(150000, 'o');
    const std::string f = dir.Write("f", old);
    ASSERT_EQ(::link(f.c_str(), dir.File("g").c_str()), 0);
    SetLastError(0);
    {
      const ScopedReplaceFault inForce(fault);
      EXPECT_FALSE(ReplaceFileWhole(f, std::string(200000, 'n')));
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(fault.error));
    EXPECT_EQ(ReadAll(f), old);
    EXPECT_EQ(ReadAll(dir.File("g")), old);
    EXPECT_EQ(InfoOf(f).st_nlink, 2u);
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"f", "g"}));
  }
}

TEST(ReplaceFile, AFullDiskLeavesTheOldFileAndNoTemporary) {
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << disk.Why();
  const std::string path = disk.File("f");
  ASSERT_TRUE(ReplaceFileWhole(path, "old"));
  EXPECT_FALSE(ReplaceFileWhole(path, std::string(1 << 20, 'n')));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOSPC));
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(EntriesOf(disk.Path()), std::vector<std::string>{"f"});
}

}  // namespace
