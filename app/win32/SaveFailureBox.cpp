// A box of its own rather than a message box: a message box cannot name its buttons, and the
// task dialog needs version 6 of the common controls, which would restyle the whole window.
// res/ first: under the Windows headers its style names would be macros.
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

#include "app/win32/SaveFailureBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/win32/ControlText.h"
#include "app/win32/DialogTemplateWriter.h"
#include "app/win32/EditControl.h"
#include "app/win32/WindowPlacement.h"
#include "platform/files/Win32File.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WideText.h"

namespace {

constexpr int kIcon = 100;
constexpr int kMessage = 101;
constexpr int kAdvice = 102;
constexpr int kCloseAnyway = 103;  // "go back" is IDCANCEL: Escape and the close box
constexpr int kOverwrite = 104;
constexpr int kDontSave = 105;
constexpr int kSave = 106;
constexpr int kConvert = 107;
constexpr int kAsIs = 108;

// The full path, so the user knows which folder to look in.
std::wstring ShownPath(const std::string& file) {
  const std::wstring name = ControlTextFromBytes(NativePath(file.c_str()));
  const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0) return name;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  full.resize(written < length ? written : 0);
  return full.empty() ? name : full;
}

struct BoxButton {
  int id;
  std::wstring text;
};

struct BoxTexts {
  std::wstring message;
  std::wstring advice;
  std::vector<BoxButton> buttons;  // left to right; the last is IDCANCEL, the default
};

// Lays the box out for its texts: the icon at the left, the two texts beside it, each as tall
// as it needs at a fixed width (a long path wraps), the buttons at the bottom right.
void LayOut(HWND box, const std::vector<BoxButton>& buttons) {
  const auto dialogUnits = [box](int x, int y) {
    RECT r{0, 0, x, y};
    MapDialogRect(box, &r);
    return r;
  };
  const RECT margin = dialogUnits(7, 7);
  const RECT textBox = dialogUnits(240, 8);
  const RECT buttonBox = dialogUnits(56, 14);
  const int iconSize = GetSystemMetrics(SM_CXICON);

  HDC dc = GetDC(box);
  const HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
  const auto measure = [dc, box](int id, int width) {
    const std::wstring text = WindowText(GetDlgItem(box, id));
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    return r;
  };
  const RECT message = measure(kMessage, textBox.right);
  const RECT advice = measure(kAdvice, textBox.right);
  LONG buttonWidth = buttonBox.right;
  for (const BoxButton& button : buttons)
    buttonWidth = std::max(buttonWidth, measure(button.id, 10000).right + 2 * margin.right);
  SelectObject(dc, oldFont);
  ReleaseDC(box, dc);

  const LONG textX = margin.right + iconSize + margin.right;
  const LONG textWidth = std::max({textBox.right, message.right, advice.right});
  LONG y = margin.bottom;
  MoveWindow(GetDlgItem(box, kIcon), margin.right, y, iconSize, iconSize, FALSE);
  MoveWindow(GetDlgItem(box, kMessage), textX, y, textWidth, message.bottom, FALSE);
  y += message.bottom + margin.bottom;
  MoveWindow(GetDlgItem(box, kAdvice), textX, y, textWidth, advice.bottom, FALSE);
  y += advice.bottom + margin.bottom;
  const LONG clientWidth = textX + textWidth + margin.right;
  LONG x = clientWidth - margin.right - buttonWidth;
  for (auto button = buttons.rbegin(); button != buttons.rend(); ++button) {
    MoveWindow(GetDlgItem(box, button->id), x, y, buttonWidth, buttonBox.bottom, FALSE);
    x -= margin.right / 2 + buttonWidth;
  }
  const LONG clientHeight = y + buttonBox.bottom + margin.bottom;

  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
  SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterOverOwner(box);
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* texts = reinterpret_cast<const BoxTexts*>(lParam);
      SetDlgItemTextW(box, kMessage, texts->message.c_str());
      SetDlgItemTextW(box, kAdvice, texts->advice.c_str());
      SendDlgItemMessageW(box, kIcon, STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
      LayOut(box, texts->buttons);
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      MessageBeep(MB_ICONWARNING);
      SetFocus(GetDlgItem(box, IDCANCEL));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      const auto* texts = reinterpret_cast<const BoxTexts*>(GetWindowLongPtrW(box, DWLP_USER));
      if (texts == nullptr) return FALSE;
      for (const BoxButton& button : texts->buttons) {
        if (LOWORD(wParam) == button.id) {
          EndDialog(box, button.id);
          return TRUE;
        }
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Shows the box and waits for the answer: the id of the button pressed.
INT_PTR ShowBox(HWND owner, const std::wstring& caption, const BoxTexts& texts) {
  // The About box's font: the program's small dialog face.
  const res::DialogFont& face = res::kAboutDialog.font;
  const std::wstring faceName = ControlTextFromBytes(std::string_view(face.face));
  DialogTemplateWriter writer(
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 200, 80, caption,
      {static_cast<WORD>(face.pointSize), static_cast<WORD>(face.weight),
       static_cast<BYTE>(face.italic), static_cast<BYTE>(face.charset), faceName});
  // Sizes are placeholders: the box lays itself out for its texts.
  writer.AddControl(DialogTemplateWriter::Class::Static, kIcon, L"", SS_ICON, 7, 7, 21, 20);
  writer.AddControl(DialogTemplateWriter::Class::Static, kMessage, L"",
                    SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 36, 7, 150, 8);
  writer.AddControl(DialogTemplateWriter::Class::Static, kAdvice, L"",
                    SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 36, 20, 150, 8);
  bool first = true;
  for (const BoxButton& button : texts.buttons) {
    const DWORD style = (button.id == IDCANCEL ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP |
                        (first ? WS_GROUP : 0);
    writer.AddControl(DialogTemplateWriter::Class::Button, button.id, button.text, style, 80, 60,
                      56, 14);
    first = false;
  }
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), writer.Template(), owner, BoxProc,
                                 reinterpret_cast<LPARAM>(&texts));
}

}  // namespace

bool AskCloseWithoutSaving(HWND owner, const std::vector<SaveFailure>& failures) {
  BoxTexts texts;
  texts.message = ControlTextFromBytes(res::kSaveFailureLead) + L"\r\n";
  for (const SaveFailure& failure : failures) {
    const std::wstring reason = WideFromUtf8(SystemErrorText(failure.error));
    texts.message +=
        L"\r\n" + ShownPath(failure.file) + L": " +
        (failure.notRead ? ControlTextFromBytes(res::kSongNotReadNote) + L" (" + reason + L")"
                         : reason);
  }
  texts.advice = ControlTextFromBytes(res::kSaveFailureAdvice);
  texts.buttons = {{kCloseAnyway, ControlTextFromBytes(res::kSaveFailureCloseAnyway)},
                   {IDCANCEL, ControlTextFromBytes(res::kSaveFailureGoBack)}};
  return ShowBox(owner, ControlTextFromBytes(res::kSaveFailureCaption), texts) == kCloseAnyway;
}

DialogCore::ChangedSongAnswer AskChangedSongBox(HWND owner) {
  BoxTexts texts;
  std::wstring message = ControlTextFromBytes(res::kSongChangedText);
  const std::wstring path = ShownPath(std::string(res::LoadResourceString(res::IDS_SONG_FILE)));
  if (const std::size_t at = message.find(L"%1"); at != std::wstring::npos)
    message.replace(at, 2, path);
  texts.message = message;
  texts.advice = ControlTextFromBytes(res::kSongChangedAdvice);
  texts.buttons = {{kOverwrite, ControlTextFromBytes(res::kSongChangedOverwrite)},
                   {kDontSave, ControlTextFromBytes(res::kSongChangedDontSave)},
                   {IDCANCEL, ControlTextFromBytes(res::kSaveFailureGoBack)}};
  using Answer = DialogCore::ChangedSongAnswer;
  const INT_PTR answer = ShowBox(owner, ControlTextFromBytes(res::kSongChangedCaption), texts);
  return answer == kOverwrite  ? Answer::overwrite
         : answer == kDontSave ? Answer::leaveTheirs
                               : Answer::goBack;
}

SaveChangesAnswer AskSaveChangesBox(HWND owner, const std::wstring& fileName) {
  BoxTexts texts;
  texts.message = ControlTextFromBytes(res::kSaveChangesText);
  if (const std::size_t at = texts.message.find(L"%1"); at != std::wstring::npos)
    texts.message.replace(at, 2, fileName);
  texts.buttons = {{kSave, ControlTextFromBytes(res::kSaveButton)},
                   {kDontSave, ControlTextFromBytes(res::kDontSaveButton)},
                   {IDCANCEL, ControlTextFromBytes(res::kCancelButton)}};
  const INT_PTR answer =
      ShowBox(owner, ControlTextFromBytes(std::string_view(res::kMainDialog.caption)), texts);
  return answer == kSave       ? SaveChangesAnswer::Save
         : answer == kDontSave ? SaveChangesAnswer::DontSave
                               : SaveChangesAnswer::Cancel;
}

OpenAnswer AskConvertBox(HWND owner, const std::wstring& dialectName) {
  BoxTexts texts;
  texts.message = ControlTextFromBytes(res::kConvertOnOpenText);
  if (const std::size_t at = texts.message.find(L"%1"); at != std::wstring::npos)
    texts.message.replace(at, 2, dialectName);
  texts.buttons = {{kConvert, ControlTextFromBytes(res::kConvertOnOpenConvert)},
                   {kAsIs, ControlTextFromBytes(res::kConvertOnOpenAsIs)},
                   {IDCANCEL, ControlTextFromBytes(res::kCancelButton)}};
  const INT_PTR answer =
      ShowBox(owner, ControlTextFromBytes(std::string_view(res::kMainDialog.caption)), texts);
  return answer == kConvert ? OpenAnswer::Convert
         : answer == kAsIs  ? OpenAnswer::AsIs
                            : OpenAnswer::Cancel;
}
