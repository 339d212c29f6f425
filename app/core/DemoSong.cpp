#include "app/core/DemoSong.h"

#include "app/core/DialogCore.h"

void DialogCore::SetDefaultSong() {
  m_song = ByteString(kDemoSong);
}
