#include "app/win32/Orvel_mfcApp.h"

#include <commctrl.h>

#include "app/win32/Orvel_mfcDlg.h"

COrvel_mfcApp theApp;

bool COrvel_mfcApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = 8;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  COrvel_mfcDlg dialog(m_hInstance);
  dialog.DoModal();
  // Start-up marks the settings loaded only when it completed.
  m_exitCode = dialog.Core().SettingsLoaded() ? 0 : 1;
  return false;
}
