#pragma once
// The application object: runs the main dialog once; the program ends with it.
#include "platform/win32/WinTypes.h"

class COrvel_mfcApp {
 public:
  COrvel_mfcApp() = default;
  virtual ~COrvel_mfcApp() = default;
  COrvel_mfcApp(const COrvel_mfcApp&) = delete;
  COrvel_mfcApp& operator=(const COrvel_mfcApp&) = delete;

  // Shows the main dialog until it closes, then returns false: there is no message loop after it.
  virtual bool InitInstance();

  // The process's exit status after InitInstance: 0, or 1 when start-up failed (no sound
  // device), so a script that started the program can tell.
  int ExitCode() const { return m_exitCode; }

  HINSTANCE m_hInstance = nullptr;

 private:
  int m_exitCode = 0;
};

// The one application object.
extern COrvel_mfcApp theApp;
