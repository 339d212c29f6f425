/*
 * Turns a resource dialog template into Qt widgets on a given QDialog. BuildDialog first sets the
 * font and derives the base units from it, since the sizes of the dialog and its controls are
 * computed from those units; then it makes one widget per template control, sets its focus policy,
 * geometry and visibility, and records it beside its template entry. The QDialog is the widgets'
 * parent and deletes them; BuiltDialog only refers to them.
 */
#include "app/ui/DialogBuilder.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStringList>

#include <cstring>

#include "app/ui/DialogEdit.h"
#include "app/ui/ResourceImages.h"
#include "app/ui/TextExchange.h"

namespace {

using res::ControlClass;
using res::ControlTemplate;
using res::Style;

bool Has(Style style, Style bits) { return (style & bits) == bits; }

QString TextOf(const char* bytes) { return ControlTextFromBytes(std::string_view(bytes)); }

QWidget* MakeButton(const ControlTemplate& control, QDialog& dialog) {
  auto* button = new QPushButton(TextOf(control.text), &dialog);
  // Every push button of a dialog takes Enter while it has the focus.
  button->setAutoDefault(true);
  // The button kind is a number in the low four bits, not a set of flags, so it is compared whole.
  button->setDefault((control.style & 0xF) == res::BS_DEFPUSHBUTTON);
  return button;
}

QWidget* MakeEdit(const ControlTemplate& control, QDialog& dialog) {
  const Style style = control.style;
  auto* edit = new DialogEdit(Has(style, res::ES_WANTRETURN), &dialog);
  // Tab moves to the next control; by default the edit would insert it as a character.
  edit->setTabChangesFocus(true);
  if (Has(style, res::ES_AUTOHSCROLL)) edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The bars follow the template's style bits and not the length of the text, so the text area
  // keeps its size as lines come and go.
  edit->setVerticalScrollBarPolicy(Has(style, res::WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy(Has(style, res::WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
  if (Has(style, res::WS_BORDER)) {
    edit->setFrameStyle(QFrame::Box | QFrame::Plain);
    edit->setLineWidth(1);
  } else {
    edit->setFrameStyle(QFrame::NoFrame);
  }
  edit->setReadOnly(Has(style, res::ES_READONLY));
  if (edit->isReadOnly()) {
    // A read-only edit is painted in the dialog's own colour; the transparent one lets it show.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  edit->setPlainText(TextOf(control.text));
  return edit;
}

QWidget* MakeStatic(const ControlTemplate& control, QDialog& dialog) {
  // The static's kind is likewise a number under a mask; a kind without a case of its own becomes
  // a text label.
  switch (control.style & res::SS_TYPEMASK) {
    case res::SS_ETCHEDFRAME: {
      auto* frame = new QFrame(&dialog);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      return frame;
    }
    case res::SS_ETCHEDVERT: {
      auto* line = new QFrame(&dialog);
      line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      return line;
    }
    case res::SS_BITMAP: {
      auto* label = new QLabel(&dialog);
      label->setPixmap(LoadBitmapResource(control.image));
      return label;
    }
    case res::SS_ICON: {
      auto* label = new QLabel(&dialog);
      label->setPixmap(LoadIconResource(control.image));
      return label;
    }
    default: {
      auto* label = new QLabel(TextOf(control.text), &dialog);
      // The label's default would detect markup and could show a text with tags as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
  }
}

// Images shown by a bitmap or icon static size the control to themselves.
bool SizedByImage(const ControlTemplate& control) {
  if (control.controlClass != ControlClass::Static) return false;
  const Style type = control.style & res::SS_TYPEMASK;
  return type == res::SS_BITMAP || type == res::SS_ICON;
}

}  // namespace

QWidget* BuiltDialog::Control(int id) const {
  for (const BuiltControl& control : controls) {
    // The first match wins, so where controls share an id the later ones cannot be reached here.
    if (control.source->id == id) return control.widget;
  }
  return nullptr;
}

QFont DialogFontOf(const res::DialogFont& font) {
  QFont result;
  const QString face = TextOf(font.face);
  // Faces close to the Windows ones: IPAGothic has MS Gothic's metrics, IPAPGothic MS UI Gothic's.
  QStringList families{face};
  // The template's own face is tried first, then these in order. For Shift-JIS the list and the
  // hint favour fixed-width faces, for other charsets proportional ones.
  if (font.charset == res::SHIFTJIS_CHARSET) {
    families << QStringLiteral("MS Gothic") << QStringLiteral("IPAGothic")
             << QStringLiteral("Noto Sans Mono CJK JP") << QStringLiteral("VL Gothic")
             << QStringLiteral("monospace");
    result.setStyleHint(QFont::TypeWriter);
  } else {
    families << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic")
             << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("sans-serif");
    result.setStyleHint(QFont::SansSerif);
  }
  result.setFamilies(families);
  result.setPixelSize(PointsToPixels(font.pointSize));
  result.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  result.setItalic(font.italic);
  return result;
}

BuiltDialog BuildDialog(QDialog& dialog, const res::DialogTemplate& dialogTemplate) {
  BuiltDialog built;
  built.font = DialogFontOf(dialogTemplate.font);
  built.units = BaseUnitsOf(built.font);
  dialog.setFont(built.font);
  dialog.setWindowTitle(TextOf(dialogTemplate.caption));

  const QRect client =
      MapDialogRect(QRect(0, 0, dialogTemplate.cx, dialogTemplate.cy), built.units);
  dialog.setFixedSize(client.size());
  // A modal frame without minimise, maximise or context-help boxes.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);

  built.controls.reserve(dialogTemplate.controls.size());
  // Template order matters: Qt takes the order of creation as the tab order and puts later
  // siblings above earlier ones.
  for (const ControlTemplate& control : dialogTemplate.controls) {
    QWidget* widget = nullptr;
    switch (control.controlClass) {
      case ControlClass::Button:
        widget = MakeButton(control, dialog);
        break;
      case ControlClass::Edit:
        widget = MakeEdit(control, dialog);
        break;
      case ControlClass::Static:
        widget = MakeStatic(control, dialog);
        break;
    }
    // A static only draws, so a click goes to whatever lies under it: the etched frame is made
    // after the buttons it surrounds and lies on top of them.
    if (control.controlClass == ControlClass::Static) {
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // With WS_TABSTOP a control takes the focus by Tab and by click, without it by click alone; a
    // static without it takes none.
    widget->setFocusPolicy(Has(control.style, res::WS_TABSTOP)            ? Qt::StrongFocus
                           : control.controlClass == ControlClass::Static ? Qt::NoFocus
                                                                          : Qt::ClickFocus);
    QRect geometry =
        MapDialogRect(QRect(control.x, control.y, control.cx, control.cy), built.units);
    if (SizedByImage(control)) {
      // A null pixmap leaves the template's size in place. The size is in device-independent
      // pixels: an image 64 pixels wide with a pixel ratio of 2 gives 32.
      if (const auto* label = qobject_cast<QLabel*>(widget); label && !label->pixmap().isNull()) {
        geometry.setSize(label->pixmap().deviceIndependentSize().toSize());
      }
    }
    widget->setGeometry(geometry);
    widget->setProperty("dialogControlId", control.id);
    // Controls without WS_VISIBLE are built too, so Control() finds them and they can be shown
    // later.
    widget->setVisible(Has(control.style, res::WS_VISIBLE));
    // The address of the template entry is kept, not a copy, so the template must outlive the
    // BuiltDialog; Control() reads the id through it.
    built.controls.push_back({&control, widget});
  }
  return built;
}
