#include "app/core/DemoSong.h"

#include "app/core/DialogCore.h"
#include "platform/resources/Resources.h"

std::string_view DemoSongBytes() {
  HRSRC resource = FindResourceA(nullptr, "DEMO", "MML");
  if (resource == nullptr) return {};
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
  return bytes != nullptr ? std::string_view(bytes, SizeofResource(nullptr, resource))
                          : std::string_view();
}

void DialogCore::SetDefaultSong() { m_song = ByteString(DemoSongBytes()); }
