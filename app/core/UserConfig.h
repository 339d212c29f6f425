#pragma once
// What the program keeps for the user rather than beside the song: the files opened or saved
// last, and the window's size and view toggles. They live in the user's config folder,
// $XDG_CONFIG_HOME/orvel (~/.config/orvel when that is unset, empty or not absolute), never in
// Orvel.ini, whose content is the program's settings alone.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The folder, without a trailing slash; empty when neither variable gives one.
std::string UserConfigDir();

// The recent files, most recent first, each once, at most kMax.
class RecentFiles {
 public:
  static constexpr std::size_t kMax = 8;

  // The list as the file "recent" holds it (one path a line); a missing file gives none.
  void Load();
  // Puts path first (an earlier mention of it goes), drops what falls past kMax, and writes the
  // file, making the folder when it is missing. False when the file could not be written (the
  // list in memory is updated still).
  bool Add(const std::string& path);
  const std::vector<std::string>& Paths() const { return m_paths; }

  // The file's text and back.
  static std::vector<std::string> Parse(std::string_view text);
  static std::string Text(const std::vector<std::string>& paths);

 private:
  std::vector<std::string> m_paths;
};

// The window's size in pixels (0: the template's) and its view toggles, in the file "window".
struct WindowConfig {
  int width = 0;
  int height = 0;
  bool lineNumbers = false;
  bool diagnosticsList = false;
  bool maximized = false;  // width and height are then the size it goes back to
  bool follow = false;     // the editor follows the playing note

  bool operator==(const WindowConfig&) const = default;

  static WindowConfig Parse(std::string_view text);  // unknown or bad lines are skipped
  std::string Text() const;
};
WindowConfig LoadWindowConfig();
bool SaveWindowConfig(const WindowConfig& config);  // makes the folder when missing

// Reads a file of the config folder whole; empty when missing or unreadable.
std::string ReadUserConfigFile(const char* name);
// Replaces a file of the config folder whole, making the folder first.
bool WriteUserConfigFile(const char* name, std::string_view text);
