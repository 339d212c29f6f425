#pragma once
// How the main window's controls follow its size. At the template's size every control stands
// where the template puts it; the space the window gains goes to the editor and the reference
// panel (half each, the editor taking the smaller half), the buttons keep their size below the
// editor, and the etched frame and line follow the parts they border. Below the template's area
// a one-line status area spans the window, which is that much taller than the template.
#include "res/DialogTemplates.h"

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// What a control of template 102 does as the window grows.
enum class GrowRole {
  Editor,       // wider and taller
  ButtonLeft,   // moves down with the editor's bottom
  ButtonRight,  // moves down, and right with the editor's right edge
  ButtonFrame,  // moves down, wider with the editor
  Divider,      // moves right with the editor's right edge, taller
  PanelTop,     // moves right with the panel
  Panel,        // moves right, takes the panel's share of the width, taller
};
GrowRole GrowRoleOf(const res::ControlTemplate& control);

// rect is where the control stands at the template's size; grownBy is how much wider and taller
// than that size the template's area now is (never less than zero: the template's size is the
// window's least).
LayoutRect GrownRect(const LayoutRect& rect, GrowRole role, int grownWidth, int grownHeight);

// The status area in dialog units of the template: below its area, the editor's left margin on
// both sides, one line of the dialog font high.
inline constexpr int kStatusLineHeight = 10;  // dialog units, one line of the dialog font
LayoutRect StatusLineUnits(const res::DialogTemplate& dialog);

// A list shown below the editor takes the lower part of the editor's place, belowHeight of it
// but never more than half, so that the editor always keeps room to write.
struct EditorSplit {
  LayoutRect editor;
  LayoutRect below;
  bool operator==(const EditorSplit&) const = default;
};
EditorSplit SplitBelowEditor(const LayoutRect& editor, int belowHeight);

// The size a window comes back at from the size it kept (0 or less: none kept, the least size
// then) and its least size (the template's with the status line), each side at least the least.
struct LayoutSize {
  int width = 0, height = 0;
  bool operator==(const LayoutSize&) const = default;
};
LayoutSize KeptWindowSize(int keptWidth, int keptHeight, const LayoutSize& least);
