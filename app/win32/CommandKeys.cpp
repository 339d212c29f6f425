#include "app/win32/CommandKeys.h"

#include "res/Resource.h"

CommandKeys::CommandKeys() {
  ACCEL keys[] = {
      {FVIRTKEY, VK_F5, static_cast<WORD>(res::IDC_PLAY)},
      {FVIRTKEY | FSHIFT, VK_F5, static_cast<WORD>(res::IDC_STOP)},
  };
  m_table = CreateAcceleratorTableW(keys, static_cast<int>(sizeof keys / sizeof keys[0]));
}

CommandKeys::~CommandKeys() {
  if (m_table != nullptr) DestroyAcceleratorTable(m_table);
}

bool CommandKeys::Translate(HWND window, MSG& msg) const {
  if (m_table == nullptr || window == nullptr) return false;
  // Only keys meant for the window or one of its controls, not for a box it has opened.
  if (msg.hwnd != window && !IsChild(window, msg.hwnd)) return false;
  return TranslateAcceleratorW(window, m_table, &msg) != 0;
}
