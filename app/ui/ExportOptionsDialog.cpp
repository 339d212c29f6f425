#include "app/ui/ExportOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/TextExchange.h"
#include "res/StringTable.h"

namespace {

QString Text(std::string_view bytes) { return ControlTextFromBytes(bytes); }

std::string Bytes(const QLineEdit& edit) { return edit.text().toStdString(); }

}  // namespace

ExportOptionsDialog::ExportOptionsDialog(const ExportChoice& shown, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(Text(res::kExportOptionsCaption));
  const ExportFields fields = FieldsOf(shown);
  m_applyMute = new QCheckBox(Text(res::kExportApplyMute), this);
  m_applyMute->setChecked(fields.applyMute);
  m_byLoops = new QRadioButton(Text(res::kExportByLoops), this);
  m_bySeconds = new QRadioButton(Text(res::kExportBySeconds), this);
  (fields.bySeconds ? m_bySeconds : m_byLoops)->setChecked(true);
  m_loops = new QLineEdit(QString::fromStdString(fields.loops), this);
  m_seconds = new QLineEdit(QString::fromStdString(fields.seconds), this);
  m_fade = new QLineEdit(QString::fromStdString(fields.fade), this);

  auto* grid = new QGridLayout;
  // Left-aligned at their own size: a click anywhere on what they show takes them.
  grid->addWidget(m_byLoops, 0, 0, Qt::AlignLeft);
  grid->addWidget(m_loops, 0, 1);
  grid->addWidget(m_bySeconds, 1, 0, Qt::AlignLeft);
  grid->addWidget(m_seconds, 1, 1);
  grid->addWidget(new QLabel(Text(res::kExportFadeSeconds), this), 2, 0);
  grid->addWidget(m_fade, 2, 1);

  auto* buttons = new QDialogButtonBox(this);
  m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  m_cancel = buttons->addButton(Text(res::kCancelButton), QDialogButtonBox::RejectRole);
  m_ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_applyMute, 0, Qt::AlignLeft);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  for (QRadioButton* button : {m_byLoops, m_bySeconds})
    connect(button, &QRadioButton::toggled, this, &ExportOptionsDialog::Refresh);
  for (QLineEdit* edit : {m_loops, m_seconds, m_fade})
    connect(edit, &QLineEdit::textChanged, this, &ExportOptionsDialog::Refresh);
  Refresh();
}

ExportFields ExportOptionsDialog::Fields() const {
  return {m_applyMute->isChecked(), m_bySeconds->isChecked(), Bytes(*m_loops), Bytes(*m_fade),
          Bytes(*m_seconds)};
}

void ExportOptionsDialog::Refresh() {
  m_loops->setEnabled(m_byLoops->isChecked());
  m_seconds->setEnabled(m_bySeconds->isChecked());
  ExportField bad = ExportField::None;
  m_ok->setEnabled(ChoiceOf(Fields(), bad).has_value());
}

ExportChoice ExportOptionsDialog::Choice() const {
  ExportField bad = ExportField::None;
  return ChoiceOf(Fields(), bad).value_or(ExportChoice{});
}
