#pragma once
// Helpers for the dialog core's tests: a temporary working directory, whole-file reads and
// writes, a small PCM WAVE file and code page 932 conversion through iconv (independent of the
// program's own converter; on Windows, where there is no iconv, through the system's).
#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TempDir.h"

// Creates an empty directory, makes it the working directory, and undoes both at the end.
class TempWorkingDirectory {
 public:
  TempWorkingDirectory() : m_current(m_dir.Path()) {}

  const std::filesystem::path& Path() const { return m_dir.Path(); }

 private:
  TempDir m_dir;
  CurrentDirectory m_current;  // after m_dir: the old directory is current again before removal
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A mono 16-bit PCM WAVE file with sampleCount samples of a ramp; its data chunk is
// 2 * sampleCount bytes, which tells voices apart by buffer size.
inline std::string MakeWave(std::uint32_t sampleCount, std::uint16_t bits = 16) {
  const std::uint32_t dataBytes = sampleCount * (bits / 8u);
  std::string bytes;
  auto u32 = [&bytes](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&bytes](std::uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  bytes += "RIFF";
  u32(36 + dataBytes);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(22050u * (bits / 8u));
  u16(static_cast<std::uint16_t>(bits / 8u));
  u16(bits);
  bytes += "data";
  u32(dataBytes);
  for (std::uint32_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<char>(i * 7));
  return bytes;
}

#if defined(_WIN32)
inline std::string Utf8ToCp932(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size() + 1, L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size + 1)));
  std::string bytes(wide.size() * 2 + 1, '\0');
  BOOL lossy = FALSE;
  bytes.resize(static_cast<std::size_t>(
      WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, &lossy)));
  if (lossy) throw std::runtime_error("not in code page 932");
  return bytes;
}
#else
inline std::string IconvConvert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string input(text);
  std::string output(input.size() * 4 + 16, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t result = ::iconv(cd, &in, &inLeft, &out, &outLeft);
  ::iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv failed");
  output.resize(output.size() - outLeft);
  return output;
}

inline std::string Utf8ToCp932(std::string_view utf8) {
  return IconvConvert("CP932", "UTF-8", utf8);
}
#endif
