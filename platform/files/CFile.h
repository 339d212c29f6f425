#pragma once
// The framework's binary file class, in the two modes the settings code uses.
// shareExclusive is an exclusive flock(): a second opener (another copy of the program) is refused.
// On Windows it is the system's share mode 0 (CFile_win32.cpp).
#include <cstdint>

#if !defined(_WIN32)
#include "platform/files/UniqueFd.h"
#endif
#include "platform/win32/WinTypes.h"

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareExclusive = 0x0010,
    typeBinary = 0x8000,
    modeCreate = 0x1000,
  };

  CFile() = default;
  ~CFile();  // closes
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // modeRead|shareExclusive|typeBinary opens an existing file; modeCreate|modeWrite|shareExclusive|
  // typeBinary creates or empties one. False when the file cannot be opened or is locked by another
  // opener (GetLastError() then says why); an existing file is never emptied when its lock cannot
  // be had.
  BOOL Open(LPCSTR name, UINT flags);
  std::uint64_t GetLength() const;
  // Bytes read, fewer at the end of the file or after a failure, which leaves GetLastError().
  UINT Read(void* buffer, UINT count);
  bool Write(const void* buffer, UINT count);  // false when not every byte was written
  bool Flush();                                // to the disk (fsync)
  void Close();
#if defined(_WIN32)
  bool IsOpen() const { return m_handle != nullptr; }

 private:
  void* m_handle = nullptr;  // the file's HANDLE
#else
  bool IsOpen() const { return m_fd.Valid(); }

 private:
  UniqueFd m_fd;
#endif
};
