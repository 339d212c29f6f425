// Any bytes as a settings file, and a section, key and value taken from the input, written with
// WritePrivateProfileStringA. Then: a read gives the value back; every other line of the file is
// kept byte for byte (the last line may only gain the line break it lacked); writing the same
// again changes nothing. Input: three length bytes, the section, key and value, then the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/Profile.h"

namespace {

// The settings file every input is written to, removed again when the fuzzer ends.
struct ScratchFile {
  ScratchFile() {
    // In memory where there is a tmpfs: every write flushes the file to the disk.
    path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
           "/orvel-profile-fuzz-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~ScratchFile() { ::unlink(path.c_str()); }
  std::string path;
};

const std::string& FilePath() {
  static const ScratchFile file;
  return file.path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True when the name ends in a lead byte of code page 932 that has no trail byte: the character
// after it in the file (']' or '=') would be taken as its trail byte, on Windows as here.
bool EndsInLoneLeadByte(std::string_view name) {
  bool lone = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    lone = false;
    if (IsLeadByte(static_cast<unsigned char>(name[i]))) {
      if (i + 1 == name.size())
        lone = true;
      else
        ++i;
    }
  }
  return lone;
}

// What the syntax leaves a name or value able to hold: no line breaks, no NUL (the functions take
// C strings), a section without ']', a key without '=' that starts no comment or header.
bool Usable(std::string_view section, std::string_view key, std::string_view value) {
  for (std::string_view part : {section, key, value})
    if (part.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  const std::string_view s = Trimmed(section);
  const std::string_view k = Trimmed(key);
  if (s.find(']') != std::string_view::npos || EndsInLoneLeadByte(s)) return false;
  if (k.empty() || k.find('=') != std::string_view::npos || k.front() == ';' || k.front() == '[')
    return false;
  if (EndsInLoneLeadByte(k)) return false;
  return true;
}

// The value as a read gives it: blanks around it dropped, then one pair of matching quotes.
std::string Expected(std::string_view value) {
  std::string_view v = Trimmed(value);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.front() == v.back())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Lines with their breaks: CR LF, LF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t brk = text.find_first_of("\r\n");
    const std::size_t end = brk == std::string_view::npos ? text.size()
                            : text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n'
                                ? brk + 2
                                : brk + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// after is before with one line rewritten, or one or two lines inserted, or nothing changed; the
// line before an insertion may gain the break it lacked.
bool OnlyTheEntryChanged(std::string_view before, std::string_view after,
                         std::string_view entryEnd) {
  const std::vector<std::string_view> b = Lines(before);
  const std::vector<std::string_view> a = Lines(after);
  std::size_t prefix = 0;
  while (prefix < b.size() && prefix < a.size() && b[prefix] == a[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < b.size() - prefix && suffix < a.size() - prefix &&
         b[b.size() - 1 - suffix] == a[a.size() - 1 - suffix])
    ++suffix;
  std::vector<std::string_view> oldLines(b.begin() + static_cast<std::ptrdiff_t>(prefix),
                                         b.end() - static_cast<std::ptrdiff_t>(suffix));
  std::vector<std::string_view> newLines(a.begin() + static_cast<std::ptrdiff_t>(prefix),
                                         a.end() - static_cast<std::ptrdiff_t>(suffix));
  // A last line without its LF that was kept and completed.
  if (oldLines.size() == 1 && !oldLines[0].ends_with('\n') && newLines.size() >= 2 &&
      newLines[0].substr(0, oldLines[0].size()) == oldLines[0] &&
      (newLines[0].substr(oldLines[0].size()) == (oldLines[0].ends_with('\r') ? "\n" : "\r\n"))) {
    oldLines.clear();
    newLines.erase(newLines.begin());
  }
  // The entry already held the value, written as a write writes it.
  if (oldLines.empty() && newLines.empty()) return true;
  if (oldLines.size() > 1 || newLines.empty() || newLines.size() > 2) return false;
  if (!newLines.back().ends_with(entryEnd)) return false;
  if (newLines.size() == 2 && (!oldLines.empty() || !newLines[0].starts_with('['))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t sectionSize = data[0] % 16, keySize = data[1] % 16, valueSize = data[2] % 32;
  if (size < 3 + sectionSize + keySize + valueSize) return 0;
  const char* p = reinterpret_cast<const char*>(data) + 3;
  const std::string section(p, sectionSize);
  const std::string key(p + sectionSize, keySize);
  const std::string value(p + sectionSize + keySize, valueSize);
  const std::string before(p + sectionSize + keySize + valueSize,
                           size - 3 - sectionSize - keySize - valueSize);
  if (!Usable(section, key, value)) return 0;
  // A file with a byte-order mark is edited as its characters, not its bytes: the profile tests
  // cover it.
  for (const char* mark : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"})
    if (before.starts_with(mark)) return 0;

  const std::string& path = FilePath();
  WriteFile(path, before);
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()))
    std::abort();
  const std::string after = ReadFile(path);

  char out[64];
  const DWORD got =
      GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01", out, sizeof out, path.c_str());
  if (std::string_view(out, got) != Expected(value)) std::abort();
  if (!OnlyTheEntryChanged(before, after, "=" + value + "\r\n")) std::abort();

  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()))
    std::abort();
  if (ReadFile(path) != after) std::abort();
  return 0;
}
