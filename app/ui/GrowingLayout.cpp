#include "app/ui/GrowingLayout.h"

#include <QDialog>
#include <QLabel>

#include <algorithm>

namespace {

LayoutRect FromQRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}
QRect ToQRect(const LayoutRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

GrowingLayout::GrowingLayout(QDialog& dialog, const BuiltDialog& built) : m_dialog(dialog) {
  for (const BuiltControl& control : built.controls) {
    m_placed.push_back(
        {control.widget, FromQRect(control.widget->geometry()), GrowRoleOf(*control.source)});
  }
  const QSize templateSize = dialog.size();
  const LayoutRect units = StatusLineUnits(res::kMainDialog);
  m_statusRect =
      FromQRect(MapDialogRect(QRect(units.x, units.y, units.width, units.height), built.units));
  m_status = new QLabel(&dialog);
  m_status->setObjectName(QStringLiteral("statusLine"));
  m_status->setTextFormat(Qt::PlainText);
  m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_status->setFocusPolicy(Qt::NoFocus);
  m_status->setGeometry(ToQRect(m_statusRect));
  m_defaultSize = QSize(templateSize.width(), templateSize.height() + m_statusRect.height);
  // An ordinary top-level window rather than a dialog, which some window managers never let
  // maximise; still without a minimise box, as the template has none.
  dialog.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMaximizeButtonHint);
  dialog.setSizeGripEnabled(false);
  dialog.setMinimumSize(m_defaultSize);
  dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  dialog.resize(m_defaultSize);
}

void GrowingLayout::SetBelowEditor(QWidget* widget, int height) {
  m_belowEditor = widget;
  m_belowEditorHeight = widget != nullptr ? height : 0;
  Apply();
}

void GrowingLayout::Apply() {
  const int grownWidth = m_dialog.width() - m_defaultSize.width();
  const int grownHeight = m_dialog.height() - m_defaultSize.height();
  for (const Placed& placed : m_placed) {
    LayoutRect rect = GrownRect(placed.rect, placed.role, grownWidth, grownHeight);
    if (placed.role == GrowRole::Editor && m_belowEditor != nullptr) {
      const EditorSplit split = SplitBelowEditor(rect, m_belowEditorHeight);
      rect = split.editor;
      m_belowEditor->setGeometry(ToQRect(split.below));
    }
    if (placed.widget->geometry() != ToQRect(rect)) placed.widget->setGeometry(ToQRect(rect));
  }
  const int dh = std::max(grownHeight, 0);
  const int dw = std::max(grownWidth, 0);
  m_status->setGeometry(m_statusRect.x, m_statusRect.y + dh, m_statusRect.width + dw,
                        m_statusRect.height);
}
