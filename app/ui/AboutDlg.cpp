/*
 * Builds the About box from its dialog template, gives it the application icon and, when the
 * template has an OK button, lets that accept the dialog and take the focus.
 */
#include "app/ui/AboutDlg.h"

#include <QPushButton>

#include "app/ui/ResourceImages.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  m_built = BuildDialog(*this, res::kAboutDialog);
  setWindowIcon(LoadAppIcon());
  if (auto* ok = qobject_cast<QPushButton*>(m_built.Control(res::IDOK))) {
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
  }
}

CAboutDlg::~CAboutDlg() = default;
