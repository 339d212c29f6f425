// The layout's templates first: under the Windows headers their style names would be macros.
#include "app/core/WindowLayout.h"

#include "app/win32/GrowingWindow.h"

#include <algorithm>

namespace {

LayoutRect FromRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The control of template 102 a child window was made from: by its identifier, and the unnamed
// statics by their kind. Null for a window the template does not have.
const res::ControlTemplate* TemplateOf(HWND child) {
  // A template's word-sized -1 comes back as 0xFFFF.
  const int id = GetDlgCtrlID(child) == 0xFFFF ? -1 : GetDlgCtrlID(child);
  const auto kind = static_cast<unsigned>(GetWindowLongW(child, GWL_STYLE)) & SS_TYPEMASK;
  for (const res::ControlTemplate& control : res::kMainDialog.controls) {
    if (control.id != id) continue;
    if (id != -1) return &control;
    if ((static_cast<unsigned>(control.style) & SS_TYPEMASK) == kind) return &control;
  }
  return nullptr;
}

}  // namespace

GrowingWindow::GrowingWindow(HWND dialog, HWND statusLine)
    : m_dialog(dialog), m_status(statusLine) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const res::ControlTemplate* source = TemplateOf(child);
    if (source == nullptr) continue;
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    m_placed.push_back({child, rect, static_cast<int>(GrowRoleOf(*source))});
  }
  if (statusLine != nullptr) {
    GetWindowRect(statusLine, &m_statusRect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&m_statusRect), 2);
  }
  RECT client;
  GetClientRect(dialog, &client);
  m_least = {client.right, client.bottom};
  // A sizing frame and a maximise box (still no minimise box, as the template has none), the
  // client area kept as it is.
  const auto style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
  SetWindowLongW(dialog, GWL_STYLE, static_cast<LONG>(style | WS_THICKFRAME | WS_MAXIMIZEBOX));
  const SIZE outer = OuterSize(m_least.cx, m_least.cy);
  SetWindowPos(dialog, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

SIZE GrowingWindow::OuterSize(int clientWidth, int clientHeight) const {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(m_dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(m_dialog, GWL_EXSTYLE)));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void GrowingWindow::SetBelowEditor(HWND below, int height) {
  m_below = below;
  m_belowHeight = below != nullptr ? height : 0;
  Apply();
}

void GrowingWindow::Apply() {
  RECT client;
  GetClientRect(m_dialog, &client);
  if (client.right <= 0 || client.bottom <= 0) return;  // minimised
  const int grownWidth = client.right - m_least.cx;
  const int grownHeight = client.bottom - m_least.cy;
  HDWP moves = BeginDeferWindowPos(static_cast<int>(m_placed.size()) + 2);
  const auto place = [&moves](HWND control, const LayoutRect& r) {
    if (moves != nullptr)
      moves = DeferWindowPos(moves, control, nullptr, r.x, r.y, r.width, r.height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  };
  for (const Placed& placed : m_placed) {
    LayoutRect rect = GrownRect(FromRect(placed.rect), static_cast<GrowRole>(placed.role),
                                grownWidth, grownHeight);
    if (static_cast<GrowRole>(placed.role) == GrowRole::Editor && m_below != nullptr) {
      const EditorSplit split = SplitBelowEditor(rect, m_belowHeight);
      rect = split.editor;
      place(m_below, split.below);
    }
    place(placed.control, rect);
  }
  if (m_status != nullptr) {
    LayoutRect status = FromRect(m_statusRect);
    status.y += std::max(grownHeight, 0);
    status.width += std::max(grownWidth, 0);
    place(m_status, status);
  }
  if (moves != nullptr) EndDeferWindowPos(moves);
  // The etched frame and line are drawn where they stand now.
  InvalidateRect(m_dialog, nullptr, TRUE);
}

void GrowingWindow::LimitTracking(LPARAM minMaxInfo) const {
  auto* info = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
  const SIZE least = OuterSize(m_least.cx, m_least.cy);
  info->ptMinTrackSize.x = least.cx;
  info->ptMinTrackSize.y = least.cy;
}

void GrowingWindow::Restore(const WindowConfig& config) {
  const LayoutSize size = KeptWindowSize(config.width, config.height, {m_least.cx, m_least.cy});
  const SIZE outer = OuterSize(size.width, size.height);
  SetWindowPos(m_dialog, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (config.maximized) ShowWindow(m_dialog, SW_MAXIMIZE);
  Apply();
}

void GrowingWindow::Keep(WindowConfig& config) const {
  // A maximised window keeps the size it goes back to.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(m_dialog, &placement);
  const SIZE frame = OuterSize(0, 0);
  config.maximized = placement.showCmd == SW_SHOWMAXIMIZED || IsZoomed(m_dialog);
  config.width = placement.rcNormalPosition.right - placement.rcNormalPosition.left - frame.cx;
  config.height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top - frame.cy;
}
