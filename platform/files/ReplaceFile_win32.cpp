// Replacing a file whole on the system's files, with the promise the other systems keep: the new
// bytes go to a file beside the target, flushed to the disk, which then takes the target's place
// with ReplaceFileW (which keeps the old file's attributes and security) or, for a new file,
// MoveFileExW with MOVEFILE_WRITE_THROUGH. A read-only target, one another opener holds (another
// copy of the program opens it with share mode 0), a directory of that name or a failure at any
// step leaves the target exactly as it was, the temporary file removed. A file with more than
// one name (hard links) is written in place instead, so every name keeps seeing it: a backup
// copy beside it first, flushed, then the new bytes over the file, flushed, then the backup
// removed; a failed write puts the old content back from the backup (which stays if even that
// fails).
#include "platform/files/ReplaceFile.h"

#include "platform/win32/WinTypes.h"

namespace {

constexpr DWORD kChunkBytes = DWORD{1} << 30;

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE get() const { return m_handle; }
  explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
  void Close() {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }
  void Reset(HANDLE handle) {
    Close();
    m_handle = handle;
  }

 private:
  HANDLE m_handle;
};

// A name made the full path ReplaceFileW wants, read in a code page: the system's, as the A
// calls read the program's narrow names, or UTF-8 (a tool's wide command line, a file dialog's
// wide name), where a name that is not valid UTF-8 names nothing.
std::wstring FullPath(const std::string& name, UINT codePage = CP_ACP) {
  const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int length = MultiByteToWideChar(codePage, flags, name.c_str(), -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, name.c_str(), -1, wide.data(), length);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD used = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (used == 0 || used >= size) return {};
  full.resize(used);
  return full;
}

bool Fail(DWORD error) {
  SetLastError(error != 0 ? error : ERROR_WRITE_FAULT);
  return false;
}

bool WriteWhole(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() < kChunkBytes ? static_cast<DWORD>(bytes.size()) : kChunkBytes;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool Rewind(HANDLE file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != FALSE;
}

// The whole of `to` becomes bytes, on the disk.
bool Overwrite(HANDLE to, std::string_view bytes) {
  return Rewind(to) && WriteWhole(to, bytes) && SetEndOfFile(to) && FlushFileBuffers(to);
}

// The whole of `to` becomes what `from` holds, on the disk.
bool CopyWhole(HANDLE from, HANDLE to) {
  if (!Rewind(from) || !Rewind(to)) return false;
  static constexpr DWORD kBlock = 1 << 16;
  std::string block(kBlock, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, block.data(), kBlock, &got, nullptr)) return false;
    if (got == 0) break;
    if (!WriteWhole(to, std::string_view(block.data(), got))) return false;
  }
  return SetEndOfFile(to) && FlushFileBuffers(to);
}

// The linked file, open for reading and writing with no other opener.
bool ReplaceInPlace(HANDLE file, const std::wstring& path, std::string_view bytes) {
  const std::wstring backupPath = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".bak";
  UniqueHandle backup(CreateFileW(backupPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
  if (!backup) return Fail(GetLastError());
  if (!CopyWhole(file, backup.get())) {
    const DWORD error = GetLastError();
    backup.Close();
    DeleteFileW(backupPath.c_str());
    return Fail(error);
  }
  if (!Overwrite(file, bytes)) {
    const DWORD error = GetLastError();
    // The old content back; if that fails too, the backup keeps it.
    if (CopyWhole(backup.get(), file)) {
      backup.Close();
      DeleteFileW(backupPath.c_str());
    }
    return Fail(error);
  }
  backup.Close();
  DeleteFileW(backupPath.c_str());
  return true;
}

bool ReplaceWholeAt(const std::wstring& path, std::string_view bytes) {
  if (path.empty()) return Fail(ERROR_INVALID_NAME);

  // What creating the file in place would need of an existing one: write access, and no other
  // opener.
  bool exists = false;
  {
    // Read access too where it is allowed, for the backup of a linked file.
    UniqueHandle existing(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool readable = static_cast<bool>(existing);
    if (!existing && GetLastError() == ERROR_ACCESS_DENIED) {
      existing.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!existing) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return Fail(error);
    } else {
      if (GetFileType(existing.get()) != FILE_TYPE_DISK) return Fail(ERROR_ACCESS_DENIED);
      exists = true;
      BY_HANDLE_FILE_INFORMATION info{};
      if (readable && GetFileInformationByHandle(existing.get(), &info) && info.nNumberOfLinks > 1)
        return ReplaceInPlace(existing.get(), path, bytes);
    }
  }

  const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  {
    UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Fail(GetLastError());
    const bool complete = WriteWhole(file.get(), bytes) && FlushFileBuffers(file.get());
    const DWORD error = GetLastError();
    file.Close();
    if (!complete) {
      DeleteFileW(temporary.c_str());
      return Fail(error);
    }
  }
  // If another opener took the file since the check, the replacement fails and leaves it.
  const BOOL replaced = exists
                            ? ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                            : MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    return Fail(error);
  }
  return true;
}

}  // namespace

bool ReplaceFileWhole(const std::string& name, std::string_view bytes) {
  return ReplaceWholeAt(FullPath(name), bytes);
}

bool ReplaceFileWholeUtf8(const std::string& name, std::string_view bytes) {
  return ReplaceWholeAt(FullPath(name, CP_UTF8), bytes);
}

namespace {

HANDLE HandleOf(void* handle) {
  return handle != nullptr ? static_cast<HANDLE>(handle) : INVALID_HANDLE_VALUE;
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(unsigned long error) {
  Abandon();
  return ::Fail(static_cast<DWORD>(error));
}

bool FileReplacement::Begin(const std::string& name) {
  Abandon();
  m_target = FullPath(name, CP_UTF8);
  if (m_target.empty()) return ::Fail(ERROR_INVALID_NAME);
  // What the rename will need of an existing target: write access, no other opener, a file.
  m_exists = false;
  {
    UniqueHandle existing(CreateFileW(m_target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return ::Fail(error);
    } else {
      if (GetFileType(existing.get()) != FILE_TYPE_DISK) return ::Fail(ERROR_ACCESS_DENIED);
      m_exists = true;
    }
  }
  m_temporaryPath = m_target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file = CreateFileW(m_temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    m_temporaryPath.clear();
    return ::Fail(error);
  }
  m_temporary = file;
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (m_temporary == nullptr) return ::Fail(ERROR_INVALID_HANDLE);
  if (!WriteWhole(HandleOf(m_temporary), bytes)) return Fail(GetLastError());
  return true;
}

bool FileReplacement::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (m_temporary == nullptr) return ::Fail(ERROR_INVALID_HANDLE);
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  LARGE_INTEGER end{};
  const HANDLE file = HandleOf(m_temporary);
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END) ||
      !SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !WriteWhole(file, bytes) ||
      !SetFilePointerEx(file, end, nullptr, FILE_END))
    return Fail(GetLastError());
  return true;
}

bool FileReplacement::Commit() {
  if (m_temporary == nullptr) return ::Fail(ERROR_INVALID_HANDLE);
  const HANDLE file = HandleOf(m_temporary);
  if (!FlushFileBuffers(file)) return Fail(GetLastError());
  CloseHandle(file);
  m_temporary = nullptr;
  // If another opener took the file since Begin, the replacement fails and leaves it.
  const BOOL replaced =
      m_exists ? ReplaceFileW(m_target.c_str(), m_temporaryPath.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               : MoveFileExW(m_temporaryPath.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!replaced) return Fail(GetLastError());
  m_temporaryPath.clear();
  return true;
}

void FileReplacement::Abandon() {
  const DWORD error = GetLastError();  // the failure's code outlives the clean-up
  if (m_temporary != nullptr) CloseHandle(HandleOf(m_temporary));
  m_temporary = nullptr;
  if (!m_temporaryPath.empty()) DeleteFileW(m_temporaryPath.c_str());
  m_temporaryPath.clear();
  SetLastError(error);
}
