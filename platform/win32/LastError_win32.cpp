#include "platform/win32/LastError.h"

#include "platform/win32/WideText.h"

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "error " + std::to_string(error);
  // The system ends its texts with a line break; the callers add their own.
  DWORD end = length;
  while (end > 0 && (text[end - 1] == L'\r' || text[end - 1] == L'\n' || text[end - 1] == L' '))
    --end;
  // UTF-8, so the text survives whatever the system's language is.
  std::string result = Utf8FromWide(std::wstring_view(text, end));
  LocalFree(text);
  return result;
}
