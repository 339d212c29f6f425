#pragma once
// Failing the steps of a file replacement on purpose, and a small file system that fills up: the
// failure paths of everything that saves a file, each checked to leave the old file intact and
// no temporary file behind.
#include <sys/mount.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/ReplaceFile.h"
#include "tests/support/TempDir.h"

struct ReplaceFault {
  const char* what;
  ReplaceStep step;
  int error;
  bool needsOldFile;  // the step is only taken when a file is replaced, not when one is created
};

// Every step that can fail, each with an errno it fails with in life.
inline const std::vector<ReplaceFault>& ReplaceFaults() {
  static const std::vector<ReplaceFault> faults = {
      {"lock held elsewhere", ReplaceStep::lock, EWOULDBLOCK, true},
      {"temporary not created", ReplaceStep::create, EACCES, false},
      {"permissions not copied", ReplaceStep::chmod, EPERM, true},
      {"disk full while writing", ReplaceStep::write, ENOSPC, false},
      {"flush fails", ReplaceStep::sync, EIO, false},
      {"close reports a late error", ReplaceStep::close, EDQUOT, false},
      {"rename refused", ReplaceStep::rename, EXDEV, false},
  };
  return faults;
}

inline void PrintTo(const ReplaceFault& fault, std::ostream* os) { *os << fault.what; }

inline std::string FaultName(const ReplaceFault& fault) {
  std::string name;
  for (const char* p = fault.what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// The fault is in force for the lifetime of this object.
class ScopedReplaceFault {
 public:
  explicit ScopedReplaceFault(const ReplaceFault& fault) {
    SetReplaceFaultForTests(fault.step, fault.error);
  }
  ~ScopedReplaceFault() { SetReplaceFaultForTests(ReplaceStep::none, 0); }
  ScopedReplaceFault(const ScopedReplaceFault&) = delete;
  ScopedReplaceFault& operator=(const ScopedReplaceFault&) = delete;
};

// Names in a directory, sorted: what a failed save must leave exactly as it found.
inline std::vector<std::string> EntriesOf(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A tmpfs of a few pages mounted on a fresh folder, where writes run out of space for real.
// Mounting needs privileges; Mounted() says whether it worked.
class SmallDisk {
 public:
  explicit SmallDisk(const char* size = "32k") {
    const std::string options = std::string("size=") + size + ",mode=0777";
    m_mounted =
        ::mount("tmpfs", m_dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!m_mounted) m_why = std::strerror(errno);
  }
  ~SmallDisk() {
    if (m_mounted) ::umount2(m_dir.Path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& Why() const { return m_why; }
  const std::filesystem::path& Path() const { return m_dir.Path(); }
  std::string File(std::string_view name) const { return m_dir.File(name); }

 private:
  TempDir m_dir;
  bool m_mounted = false;
  std::string m_why;
};
