#pragma once
// Places the main window's controls for its size as the core's WindowLayout says, and the
// one-line status area below the template's area. The window may be resized and maximised; its
// least size is the default one.
#include <QSize>

#include <vector>

#include "app/core/WindowLayout.h"
#include "app/ui/DialogBuilder.h"

class QDialog;
class QLabel;
class QWidget;

class GrowingLayout {
 public:
  // Makes the window resizable and sets it to its default size, the template's area and the
  // status line below it.
  GrowingLayout(QDialog& dialog, const BuiltDialog& built);

  QLabel* StatusLine() const { return m_status; }
  QSize DefaultSize() const { return m_defaultSize; }
  // A widget shown below the editor, taking that much of the editor's height; null for none.
  void SetBelowEditor(QWidget* widget, int height);
  // Every control to its place for the window's current size.
  void Apply();

 private:
  struct Placed {
    QWidget* widget;
    LayoutRect rect;  // at the default size
    GrowRole role;
  };
  QDialog& m_dialog;
  std::vector<Placed> m_placed;
  QLabel* m_status = nullptr;
  LayoutRect m_statusRect;
  QSize m_defaultSize;
  QWidget* m_belowEditor = nullptr;
  int m_belowEditorHeight = 0;
};
