#include "app/ui/Orvel_mfcApp.h"

#include "app/ui/Orvel_mfcDlg.h"

COrvel_mfcApp theApp;

bool COrvel_mfcApp::InitInstance() {
  COrvel_mfcDlg dialog;
  dialog.DoModal();
  return false;
}
