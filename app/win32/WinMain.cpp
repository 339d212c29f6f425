// The orvel program. It has no command-line options: the command line is not looked at.
#include "app/win32/Orvel_mfcApp.h"
#include "platform/output/RealtimeDirectSound.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  theApp.m_hInstance = instance;
  // The dialog opens its sound device at start-up through DirectSoundCreate: the program's own
  // device over WASAPI (the system's DirectSound when ORVEL_AUDIO=dsound).
  InstallRealtimeDirectSound();
  theApp.InitInstance();
  return theApp.ExitCode();
}
