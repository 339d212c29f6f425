// The framework's file class on the system's files: shareExclusive is share mode 0, so a second
// opener (another copy of the program) gets a sharing violation.
#include "platform/files/CFile.h"

namespace {

DWORD AccessFor(UINT flags) {
  if ((flags & CFile::modeReadWrite) != 0) return GENERIC_READ | GENERIC_WRITE;
  return (flags & CFile::modeWrite) != 0 ? GENERIC_WRITE : GENERIC_READ;
}

HANDLE HandleOf(void* handle) { return handle != nullptr ? handle : INVALID_HANDLE_VALUE; }

}  // namespace

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCSTR name, UINT flags) {
  Close();
  if (name == nullptr) return FALSE;
  const DWORD share = (flags & shareExclusive) != 0 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // CREATE_ALWAYS empties an existing file only once the sharing check has let us in.
  const DWORD creation = (flags & modeCreate) != 0 ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE file =
      CreateFileA(name, AccessFor(flags), share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  // Directories cannot be opened this way; pipes and devices are refused as on the other systems.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  m_handle = file;
  return TRUE;
}

std::uint64_t CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(HandleOf(m_handle), &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

UINT CFile::Read(void* buffer, UINT count) {
  if (!IsOpen()) return 0;
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(HandleOf(m_handle), out + done, count - done, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

bool CFile::Write(const void* buffer, UINT count) {
  if (!IsOpen()) return false;
  const auto* in = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    DWORD put = 0;
    if (!WriteFile(HandleOf(m_handle), in + done, count - done, &put, nullptr) || put == 0)
      return false;
    done += put;
  }
  return true;
}

bool CFile::Flush() { return IsOpen() && FlushFileBuffers(HandleOf(m_handle)) != FALSE; }

void CFile::Close() {
  if (IsOpen()) {
    CloseHandle(HandleOf(m_handle));
    m_handle = nullptr;
  }
}
