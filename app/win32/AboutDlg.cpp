#include "app/win32/AboutDlg.h"

#include "app/win32/WindowPlacement.h"
#include "res/Resource.h"

INT_PTR CAboutDlg::DoModal() {
  return DialogBoxParamW(m_instance, MAKEINTRESOURCEW(res::IDD_ABOUTBOX), m_parent, DialogProc, 0);
}

// The template names icon 128 for its picture, which the dialog manager loads itself.
INT_PTR CALLBACK CAboutDlg::DialogProc(HWND box, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CenterOverOwner(box);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
