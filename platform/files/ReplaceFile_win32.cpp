// Replacing a file whole on the system's files, with the promise the other systems keep: the new
// bytes go to a file beside the target, flushed to the disk, which then takes the target's place
// with ReplaceFileW (which keeps the old file's attributes and security) or, for a new file,
// MoveFileExW with MOVEFILE_WRITE_THROUGH. A read-only target, one another opener holds (another
// copy of the program opens it with share mode 0), a directory of that name or a failure at any
// step leaves the target exactly as it was, the temporary file removed.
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

 private:
  HANDLE m_handle;
};

// The program's names are narrow texts in the system's code page, as the A calls read them;
// made full paths, as ReplaceFileW wants them.
std::wstring FullPath(const std::string& name) {
  const int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), length);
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

}  // namespace

bool ReplaceFileWhole(const std::string& name, std::string_view bytes) {
  const std::wstring path = FullPath(name);
  if (path.empty()) return Fail(ERROR_INVALID_NAME);

  // What creating the file in place would need of an existing one: write access, and no other
  // opener.
  bool exists = false;
  {
    const UniqueHandle existing(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return Fail(error);
    } else {
      if (GetFileType(existing.get()) != FILE_TYPE_DISK) return Fail(ERROR_ACCESS_DENIED);
      exists = true;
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
