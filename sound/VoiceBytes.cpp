#include "sound/VoiceBytes.h"

#include "platform/files/Win32File.h"
#include "platform/resources/Resources.h"

VoiceBytes::~VoiceBytes() {
  if (m_block != nullptr) {
    GlobalFree(m_block);
  }
}

bool VoiceBytes::Find(LPCSTR name) { return FindAmongResources(name) || ReadFileWhole(name); }

bool VoiceBytes::FindAmongResources(LPCSTR name) {
  HRSRC resource = FindResourceA(nullptr, name, "WAVE");
  if (resource == nullptr) {
    return false;
  }
  const void* data = LockResource(LoadResource(nullptr, resource));
  m_data = static_cast<const BYTE*>(data);
  m_size = data != nullptr ? SizeofResource(nullptr, resource) : 0;
  return true;
}

bool VoiceBytes::ReadFileWhole(LPCSTR name) {
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  // A size that cannot be told (4 GiB or more) counts as a failed read rather than a 4 GiB block.
  const DWORD size = GetFileSize(file, nullptr);
  HGLOBAL block = size != INVALID_FILE_SIZE ? GlobalAlloc(GMEM_FIXED, size) : nullptr;
  DWORD read = 0;
  const bool ok = block != nullptr && ReadFile(file, block, size, &read, nullptr) != FALSE;
  CloseHandle(file);
  if (!ok) {
    if (block != nullptr) {
      GlobalFree(block);
    }
    return false;
  }
  m_block = block;
  m_data = static_cast<const BYTE*>(block);
  m_size = read;
  return true;
}
