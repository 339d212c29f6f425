#include "app/ui/Orvel_mfcApp.h"

#include "app/ui/Orvel_mfcDlg.h"

COrvel_mfcApp theApp;

bool COrvel_mfcApp::InitInstance() {
  COrvel_mfcDlg dialog;
  dialog.DoModal();
  // Start-up marks the settings loaded only when it completed.
  m_exitCode = dialog.Core().SettingsLoaded() ? 0 : 1;
  return false;
}
