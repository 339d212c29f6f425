// res/ first: under the Windows headers its style names would be macros.
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

#include "app/win32/WindowQuestions.h"

#include <commdlg.h>

#include <vector>

#include "app/win32/ControlText.h"
#include "app/win32/SaveFailureBox.h"

namespace {

std::wstring Caption() { return ControlTextFromBytes(std::string_view(res::kMainDialog.caption)); }

std::string NarrowFileName(const std::wstring& name) {
  if (name.empty()) return {};
  const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

// The filter "Name (*.mml);;All (*)" as the system's dialogs take it: pairs of a name and its
// pattern, each ended by a NUL, the list by one more.
std::wstring SystemFilter(std::string_view filter) {
  const std::wstring text = ControlTextFromBytes(filter);
  std::wstring out;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find(L";;", from);
    if (to == std::wstring::npos) to = text.size();
    const std::wstring entry = text.substr(from, to - from);
    const std::size_t open = entry.rfind(L'(');
    const std::size_t close = entry.rfind(L')');
    std::wstring pattern = open != std::wstring::npos && close > open
                               ? entry.substr(open + 1, close - open - 1)
                               : std::wstring(L"*");
    if (pattern == L"*") pattern = L"*.*";
    out += entry;
    out += L'\0';
    out += pattern;
    out += L'\0';
    from = to + 2;
  }
  out += L'\0';
  return out;
}

struct FileDialog {
  std::wstring filter = SystemFilter(res::kSongFileFilter);
  std::wstring title;
  std::vector<wchar_t> name = std::vector<wchar_t>(32768, L'\0');
  OPENFILENAMEW box{};

  FileDialog(HWND owner, std::string_view caption) : title(ControlTextFromBytes(caption)) {
    box.lStructSize = sizeof box;
    box.hwndOwner = owner;
    box.lpstrFilter = filter.c_str();
    box.nFilterIndex = 1;
    box.lpstrFile = name.data();
    box.nMaxFile = static_cast<DWORD>(name.size());
    box.lpstrTitle = title.c_str();
  }
};

}  // namespace

std::wstring WideFileName(const std::string& name) {
  if (name.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  return wide;
}

std::wstring WithArgument(std::wstring text, const std::wstring& value) {
  const std::size_t at = text.find(L"%1");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

std::optional<std::string> SystemWindowQuestions::OpenName(HWND owner) {
  FileDialog dialog(owner, res::kOpenCommand);
  dialog.box.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog.box)) return std::nullopt;
  return NarrowFileName(dialog.name.data());
}

std::optional<ChosenSaveName> SystemWindowQuestions::SaveName(HWND owner) {
  FileDialog dialog(owner, res::kSaveAsCommand);
  dialog.box.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog.box)) return std::nullopt;
  // The suffix is the core's to add, from the filter chosen.
  return ChosenSaveName{NarrowFileName(dialog.name.data()), dialog.box.nFilterIndex == 1};
}

bool SystemWindowQuestions::DiscardChanges(HWND owner, bool forNew) {
  const std::wstring text =
      ControlTextFromBytes(forNew ? res::kDiscardForNewText : res::kDiscardChangesText);
  return MessageBoxW(owner, text.c_str(), Caption().c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

SaveChangesAnswer SystemWindowQuestions::AskSaveChanges(HWND owner, const std::string& fileName) {
  return AskSaveChangesBox(owner, WideFileName(fileName));
}

OpenAnswer SystemWindowQuestions::AskConvert(HWND owner, Dialect dialect) {
  return AskConvertBox(owner, dialect == Dialect::Chip ? ControlTextFromBytes(res::kChipDialectName)
                                                       : WideFileName(DialectName(dialect)));
}

void SystemWindowQuestions::Failed(HWND owner, const std::wstring& message) {
  MessageBoxW(owner, message.c_str(), Caption().c_str(), MB_OK | MB_ICONEXCLAMATION);
}
