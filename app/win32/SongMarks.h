#pragma once
// The song checker's findings in the native editor: the song is checked on a thread of its own a
// moment after the user stops typing (BackgroundCheck), each finding is a wavy underline drawn over
// the edit control's own painting at the places EM_POSFROMCHAR gives, its message the tooltip
// over it, and the window's caption counts the warnings.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/check/BackgroundCheck.h"
#include "app/check/MarkIndex.h"
#include "platform/win32/WinTypes.h"

class SongMarks {
 public:
  static constexpr UINT kCheckedMessage = WM_APP + 2;  // posted to the window: a check is done
  static constexpr UINT_PTR kQuietTimer = 17994;       // the window's timer that starts a check
  static constexpr UINT kQuietMs = 300;

  SongMarks(HWND window, HWND editor, std::function<std::int32_t()> channelCount);
  ~SongMarks();
  SongMarks(const SongMarks&) = delete;
  SongMarks& operator=(const SongMarks&) = delete;

  // The editor's text changed: the marks are of an older text, and a check follows shortly.
  void TextChanged();
  // The quiet timer: the editor's text to the checker.
  void CheckNow();
  // kCheckedMessage: the finished check's marks shown, when they are of the text shown.
  void TakeResult();
  // After the editor has painted itself.
  void Paint(HWND editor) const;
  void MouseMoved(LPARAM place);
  // A mouse message of the editor, for the tooltip to show and hide by.
  void RelayMouse(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) const;
  // WM_NOTIFY for the window: the tooltip asks for its text. True when it was the tooltip's.
  bool OnNotify(LPARAM header);
  void Stop();

  std::int32_t Warnings() const { return m_warnings; }
  std::size_t MarkCount() const { return m_index.size(); }
  // The findings shown, and the text they were found in.
  const std::vector<SongDiagnostic>& Diagnostics() const { return m_diagnostics; }
  const std::string& CheckedText() const { return m_checkedText; }

 private:
  struct Result {
    std::uint64_t generation = 0;
    std::string bytes;
    std::vector<SongDiagnostic> diagnostics;
  };
  std::wstring MessagesAt(int character) const;
  // Where the editor's text lies on its client area: while it stays the same (the same marks, the
  // same first character at the same place, the same size and font), so do the waves.
  struct Layout {
    std::uint64_t generation = 0;
    int firstCharacter = 0;
    LRESULT firstPlace = 0;
    RECT client{};
    HFONT font = nullptr;
    bool operator==(const Layout& other) const {
      return generation == other.generation && firstCharacter == other.firstCharacter &&
             firstPlace == other.firstPlace && EqualRect(&client, &other.client) &&
             font == other.font;
    }
  };
  struct Wave {
    bool warning = false;
    std::vector<POINT> points;
  };
  // The waves as last drawn, and the layout they were measured in: each EM_POSFROMCHAR is a
  // message to the editor, thousands of them for a song full of marks, and the editor paints
  // again at every playing note.
  mutable std::optional<Layout> m_wavesLayout;
  mutable std::vector<Wave> m_waves;
  void MeasureWaves(HWND editor, HDC dc, int firstLine, const RECT& client) const;

  HWND m_window;
  HWND m_editor;
  HWND m_tooltip = nullptr;
  std::function<std::int32_t()> m_channelCount;
  std::uint64_t m_generation = 1;
  std::uint64_t m_shownGeneration = 0;
  std::vector<SongDiagnostic> m_diagnostics;
  std::string m_checkedText;
  std::vector<std::wstring> m_messages;
  MarkIndex m_index;
  std::int32_t m_warnings = 0;
  std::wstring m_tipText;
  int m_tipCharacter = -1;
  std::mutex m_resultMutex;
  std::optional<Result> m_result;  // guarded by m_resultMutex
  std::unique_ptr<BackgroundCheck> m_checker;
};
