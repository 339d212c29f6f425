#pragma once
// A message box's button with the window's text (code page 932) and an object name, by which the
// tests find it to press it where it is drawn.
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <string_view>

#include "app/ui/TextExchange.h"

inline QPushButton* AddNamedButton(QMessageBox& box, std::string_view text,
                                   QMessageBox::ButtonRole role, const char* name) {
  QPushButton* button = box.addButton(ControlTextFromBytes(text), role);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}
