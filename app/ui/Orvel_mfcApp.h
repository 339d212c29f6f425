#pragma once
// The application object: runs the main dialog once, modally; the program ends with it.

class COrvel_mfcApp {
 public:
  COrvel_mfcApp() = default;
  virtual ~COrvel_mfcApp() = default;
  COrvel_mfcApp(const COrvel_mfcApp&) = delete;
  COrvel_mfcApp& operator=(const COrvel_mfcApp&) = delete;

  // Shows the main dialog until it closes, then returns false: there is no message loop after it.
  virtual bool InitInstance();

  // The process's exit status after InitInstance: 0, or 1 when start-up failed (no sound
  // device), so a script or a desktop session that started the program can tell.
  int ExitCode() const { return m_exitCode; }

 private:
  int m_exitCode = 0;
};

// The one application object.
extern COrvel_mfcApp theApp;
