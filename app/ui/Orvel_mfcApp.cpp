#include "app/ui/Orvel_mfcApp.h"

#include <QApplication>

#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/ResourceImages.h"

COrvel_mfcApp theApp;

bool COrvel_mfcApp::InitInstance() {
  COrvel_mfcDlg dialog;
  // Every other window of the program (message boxes, file dialogs) shows icon 128 too: the
  // dialog has just loaded it, and its own window is made with it.
  QApplication::setWindowIcon(LoadAppIcon());
  dialog.DoModal();
  // Start-up marks the settings loaded only when it completed.
  m_exitCode = dialog.Core().SettingsLoaded() ? 0 : 1;
  return false;
}
