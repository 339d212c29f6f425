#include "app/core/UserConfig.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/files/ReplaceFile.h"

namespace {

constexpr const char* kRecentFile = "recent";
constexpr const char* kWindowFile = "window";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string UserConfigDir() {
#if defined(_WIN32)
  // Where Windows programs keep a user's settings.
  const std::string appData = Environment("APPDATA");
  if (!appData.empty()) return appData + "\\orvel";
#endif
  // The base directory rules: a relative or empty value is ignored.
  std::string base = Environment("XDG_CONFIG_HOME");
  if (base.empty() || base.front() != '/') {
    const std::string home = Environment("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/orvel";
}

std::string ReadUserConfigFile(const char* name) {
  const std::string dir = UserConfigDir();
  if (dir.empty()) return {};
  std::ifstream file(dir + "/" + name, std::ios::binary);
  if (!file) return {};
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteUserConfigFile(const char* name, std::string_view text) {
  const std::string dir = UserConfigDir();
  if (dir.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  return ReplaceFileWhole(dir + "/" + name, text);
}

std::vector<std::string> RecentFiles::Parse(std::string_view text) {
  std::vector<std::string> paths;
  for (std::string_view line : Lines(text)) {
    if (paths.size() == kMax) break;
    if (std::find(paths.begin(), paths.end(), line) == paths.end()) paths.emplace_back(line);
  }
  return paths;
}

std::string RecentFiles::Text(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

void RecentFiles::Load() { m_paths = Parse(ReadUserConfigFile(kRecentFile)); }

bool RecentFiles::Add(const std::string& path) {
  // A name with a line break cannot stand in the file; it is not remembered.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return false;
  std::erase(m_paths, path);
  m_paths.insert(m_paths.begin(), path);
  if (m_paths.size() > kMax) m_paths.resize(kMax);
  return WriteUserConfigFile(kRecentFile, Text(m_paths));
}

WindowConfig WindowConfig::Parse(std::string_view text) {
  WindowConfig config;
  for (std::string_view line : Lines(text)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    int value = 0;
    if (!ParseInt(line.substr(equals + 1), value)) continue;
    if (key == "width" && value > 0) config.width = value;
    if (key == "height" && value > 0) config.height = value;
    if (key == "line_numbers") config.lineNumbers = value != 0;
    if (key == "diagnostics_list") config.diagnosticsList = value != 0;
    if (key == "maximized") config.maximized = value != 0;
    if (key == "follow") config.follow = value != 0;
  }
  return config;
}

std::string WindowConfig::Text() const {
  std::ostringstream text;
  text << "width=" << width << "\nheight=" << height << "\nline_numbers=" << (lineNumbers ? 1 : 0)
       << "\ndiagnostics_list=" << (diagnosticsList ? 1 : 0)
       << "\nmaximized=" << (maximized ? 1 : 0) << "\nfollow=" << (follow ? 1 : 0) << "\n";
  return text.str();
}

WindowConfig LoadWindowConfig() { return WindowConfig::Parse(ReadUserConfigFile(kWindowFile)); }

bool SaveWindowConfig(const WindowConfig& config) {
  return WriteUserConfigFile(kWindowFile, config.Text());
}
