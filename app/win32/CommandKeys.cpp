#include "app/win32/CommandKeys.h"

#include <vector>

#include "res/Resource.h"

CommandKeys::CommandKeys() {
  const auto id = [](int command) { return static_cast<WORD>(command); };
  std::vector<ACCEL> keys = {
      {FVIRTKEY, VK_F5, id(res::IDC_PLAY)},
      {FVIRTKEY | FSHIFT, VK_F5, id(res::IDC_STOP)},
      {FVIRTKEY, VK_F6, id(command::kPlayFromLine)},
      {FVIRTKEY, VK_F7, id(command::kPlayFromCursor)},
      {FVIRTKEY, VK_F8, id(command::kStop)},
      {FVIRTKEY | FCONTROL, 'O', id(command::kOpen)},
      {FVIRTKEY | FCONTROL, 'S', id(command::kSave)},
      {FVIRTKEY | FCONTROL | FSHIFT, 'S', id(command::kSaveAs)},
      {FVIRTKEY | FCONTROL, 'N', id(command::kNew)},
      {FVIRTKEY | FCONTROL, 'A', id(command::kSelectAll)},
  };
  for (int channel = 0; channel < command::kKeyedChannels; ++channel) {
    const WORD digit = static_cast<WORD>('0' + (channel + 1) % command::kKeyedChannels);
    keys.push_back({FVIRTKEY | FCONTROL, digit, id(command::kMuteFirst + channel)});
    keys.push_back({FVIRTKEY | FCONTROL | FSHIFT, digit, id(command::kSoloFirst + channel)});
  }
  m_table = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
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
