#pragma once
// Temporary folders for the tests: a fresh directory under the system's temporary folder, removed
// with everything in it, and a scoped change of the working directory.
#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

class TempDir {
 public:
  TempDir() {
#if defined(_WIN32)
    // No mkdtemp: a name of this process and a count, made exclusively (a clash is tried again).
    static std::atomic<unsigned> s_count{0};
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() /
          ("orvel-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(s_count++));
      if (CreateDirectoryW(candidate.c_str(), nullptr)) m_path = candidate;
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      m_path = pattern;
    }
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::string File(std::string_view name) const { return (m_path / name).string(); }

  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  std::filesystem::path m_path;
};

// Makes the file exactly bytes long, sparse where the system allows: the truncate() of POSIX,
// which MinGW has for 32-bit sizes only.
inline bool SetFileLength(const std::string& path, std::uint64_t bytes) {
#if defined(_WIN32)
  std::error_code error;
  std::filesystem::resize_file(path, bytes, error);
  return !error;
#else
  return ::truncate(path.c_str(), static_cast<off_t>(bytes)) == 0;
#endif
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the directory current for the lifetime of this object, then restores the previous one.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& dir)
      : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path m_previous;
};
