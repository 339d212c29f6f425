#include "app/core/WindowLayout.h"

#include <algorithm>

GrowRole GrowRoleOf(const res::ControlTemplate& control) {
  switch (control.id) {
    case res::IDC_SONG:
      return GrowRole::Editor;
    case res::IDC_REFERENCE:
      return GrowRole::Panel;
    case res::IDC_CLEAR:
      return GrowRole::ButtonRight;
    case res::IDC_PLAY:
    case res::IDC_STOP:
      return GrowRole::ButtonLeft;
    default:
      break;
  }
  switch (control.style & res::SS_TYPEMASK) {
    case res::SS_ETCHEDFRAME:
      return GrowRole::ButtonFrame;
    case res::SS_ETCHEDVERT:
      return GrowRole::Divider;
    default:
      return GrowRole::PanelTop;
  }
}

LayoutRect GrownRect(const LayoutRect& rect, GrowRole role, int grownWidth, int grownHeight) {
  const int dw = grownWidth > 0 ? grownWidth : 0;
  const int dh = grownHeight > 0 ? grownHeight : 0;
  const int editorShare = dw / 2;
  LayoutRect grown = rect;
  switch (role) {
    case GrowRole::Editor:
      grown.width += editorShare;
      grown.height += dh;
      break;
    case GrowRole::ButtonLeft:
      grown.y += dh;
      break;
    case GrowRole::ButtonRight:
      grown.x += editorShare;
      grown.y += dh;
      break;
    case GrowRole::ButtonFrame:
      grown.y += dh;
      grown.width += editorShare;
      break;
    case GrowRole::Divider:
      grown.x += editorShare;
      grown.height += dh;
      break;
    case GrowRole::PanelTop:
      grown.x += editorShare;
      break;
    case GrowRole::Panel:
      grown.x += editorShare;
      grown.width += dw - editorShare;
      grown.height += dh;
      break;
  }
  return grown;
}

LayoutRect StatusLineUnits(const res::DialogTemplate& dialog) {
  const res::ControlTemplate* editor = nullptr;
  for (const res::ControlTemplate& control : dialog.controls) {
    if (control.id == res::IDC_SONG) editor = &control;
  }
  const int margin = editor != nullptr ? editor->x : 0;
  return {margin, dialog.cy, dialog.cx - 2 * margin, kStatusLineHeight};
}

EditorSplit SplitBelowEditor(const LayoutRect& editor, int belowHeight) {
  const int height = std::clamp(belowHeight, 0, editor.height / 2);
  LayoutRect above = editor;
  above.height -= height;
  return {above, {editor.x, editor.y + above.height, editor.width, height}};
}

LayoutSize KeptWindowSize(int keptWidth, int keptHeight, const LayoutSize& least) {
  if (keptWidth <= 0 || keptHeight <= 0) return least;
  return {std::max(keptWidth, least.width), std::max(keptHeight, least.height)};
}
