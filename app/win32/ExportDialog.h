#pragma once
// The window's audio export on Windows, as the Linux window has it: the options box (the mute
// and solo state heard or not, how an endless song ends), the save dialog with the types this
// build writes (WAV), the render on the core's worker (ExportRun) while the window and playback
// go on, a progress box once it has taken 300 ms (Cancel stops it, and no file is left), and the
// failure box in the window's words. What the fields accept, the names and the reasons are the
// core's (ExportChoice); this only shows them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/ByteString.h"
#include "app/core/ExportChoice.h"
#include "app/core/ExportRun.h"
#include "platform/win32/WinTypes.h"

// What the export asks the user; the system's boxes, or a test's answers.
class ExportQuestions {
 public:
  virtual ~ExportQuestions() = default;
  // Nothing when the user cancels.
  virtual std::optional<ExportChoice> Options(HWND owner, const ExportChoice& last) = 0;
  // The name typed, in UTF-8, and the filter chosen (an index into kExportSuffixes).
  struct Target {
    std::string path;
    int filter = 0;
  };
  virtual std::optional<Target> Name(HWND owner) = 0;
  virtual void Failed(HWND owner, const std::wstring& message) = 0;
};

class SystemExportQuestions : public ExportQuestions {
 public:
  std::optional<ExportChoice> Options(HWND owner, const ExportChoice& last) override;
  std::optional<Target> Name(HWND owner) override;
  void Failed(HWND owner, const std::wstring& message) override;
};

class WindowExport {
 public:
  // Posted to the window by the worker once the render has ended.
  static constexpr UINT kEndedMessage = WM_APP + 20;
  static constexpr UINT_PTR kPollTimer = 17995;

  explicit WindowExport(HWND window) : m_window(window) {}
  ~WindowExport();  // a running export is cancelled and waited for
  WindowExport(const WindowExport&) = delete;
  WindowExport& operator=(const WindowExport&) = delete;

  // The menu's command: asks the options and the name, then starts the render of song (the
  // editor's bytes) with the settings file's voices. Nothing while an export runs.
  void Start(const ByteString& song, std::int32_t channels, std::uint32_t audibleNow);
  // The window's messages that are the export's (the worker's end, the progress timer); true
  // when message was one.
  bool OnMessage(UINT message, WPARAM wParam);
  // At close: the render stops, its file is not left, the progress box goes.
  void Cancel();
  bool Running() const { return m_run.Running(); }
  HWND ProgressBox() const { return m_progress; }

  void SetQuestions(std::unique_ptr<ExportQuestions> questions) {
    m_questions = std::move(questions);
  }

 private:
  void Poll();
  void Ended();
  void CloseProgress();

  HWND m_window;
  std::unique_ptr<ExportQuestions> m_questions = std::make_unique<SystemExportQuestions>();
  ExportChoice m_choice;  // the options chosen last, offered again
  ExportRun m_run;
  std::wstring m_pathShown;  // the file's name, for the failure box
  HWND m_progress = nullptr;
  ULONGLONG m_startedAt = 0;
};
