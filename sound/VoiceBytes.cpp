/*
 * Gets a voice's bytes from the program's resources or, failing that, from a file. Both paths set
 * the same pointer and size, but only the file path sets m_block, so the destructor frees file
 * memory and leaves resource memory alone.
 */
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
  DWORD sizeHigh = 0;
  const DWORD sizeLow = GetFileSize(file, &sizeHigh);
  // Both halves count: high 1 with low 0 is 4 GB, not an empty file.
  const std::uint64_t size = std::uint64_t{sizeHigh} << 32 | sizeLow;
  // Too large for any buffer: refused before a byte is read or a block taken. A size that cannot
  // be told counts as too large.
  const bool measured = !(sizeLow == INVALID_FILE_SIZE && sizeHigh == 0);
  if (!measured || size > kMaxVoiceFileBytes) {
    CloseHandle(file);
    return false;
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<std::size_t>(size));
  DWORD read = 0;
  // The limit lies below 4 GB, so sizeLow is the whole size here.
  const bool ok = block != nullptr && ReadFile(file, block, sizeLow, &read, nullptr) != FALSE;
  CloseHandle(file);
  if (!ok) {
    if (block != nullptr) {
      GlobalFree(block);
    }
    return false;
  }
  m_block = block;
  m_data = static_cast<const BYTE*>(block);
  // The count actually read, which keeps Bytes() off unfilled memory after a short read.
  m_size = read;
  return true;
}
