#pragma once
// The About box: dialog template 100 with the program's name and version, its icon and OK.
#include <QDialog>

#include "app/ui/DialogBuilder.h"

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  int DoModal() { return exec(); }
  const BuiltDialog& Built() const { return m_built; }

 private:
  BuiltDialog m_built;
};
