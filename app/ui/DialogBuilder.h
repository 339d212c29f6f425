#pragma once
// Turns a dialog template into Qt widgets: the controls at their positions and sizes converted
// from dialog units with the dialog font's base units, in template (and so tab) order.
#include <QFont>
#include <QWidget>

#include <vector>

#include "app/ui/DialogUnits.h"
#include "res/DialogTemplates.h"

class QDialog;

struct BuiltControl {
  const res::ControlTemplate* source;
  QWidget* widget;  // owned by the dialog
};

struct BuiltDialog {
  QFont font;
  DialogBaseUnits units;
  std::vector<BuiltControl> controls;

  // The first control with that identifier, or null.
  QWidget* Control(int id) const;
};

// The dialog font: the template's face, or the closest installed Japanese face when it is missing.
QFont DialogFontOf(const res::DialogFont& font);

// Creates the template's controls as children of dialog, sets the dialog's font, caption and
// fixed client size. The dialog is not moved or shown.
BuiltDialog BuildDialog(QDialog& dialog, const res::DialogTemplate& dialogTemplate);
