// The orvel program. It has no command-line options: the command line is not looked at.
#include "app/win32/Orvel_mfcApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  theApp.m_hInstance = instance;
  theApp.InitInstance();
  return theApp.ExitCode();
}
