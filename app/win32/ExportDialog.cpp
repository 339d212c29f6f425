// res/ first: under the Windows headers its style names would be macros.
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include "app/win32/ExportDialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "app/win32/ControlText.h"
#include "app/win32/DialogTemplateWriter.h"
#include "app/win32/EditControl.h"
#include "platform/win32/WideText.h"

namespace {

enum : int {
  kApplyMute = 1101,
  kByLoops,
  kLoops,
  kBySeconds,
  kSeconds,
  kFadeLabel,
  kFade,
  kProgressText,
  kProgressBar,
};

std::wstring Caption() { return ControlTextFromBytes(std::string_view(res::kMainDialog.caption)); }

// The small dialog face the program's boxes use (the About box's).
DialogTemplateWriter BoxWriter(DWORD style, short cx, short cy, const std::wstring& caption,
                               std::wstring& faceName) {
  const res::DialogFont& face = res::kAboutDialog.font;
  faceName = ControlTextFromBytes(std::string_view(face.face));
  return DialogTemplateWriter(
      style, 0, cx, cy, caption,
      {static_cast<WORD>(face.pointSize), static_cast<WORD>(face.weight),
       static_cast<BYTE>(face.italic), static_cast<BYTE>(face.charset), faceName});
}

std::wstring Replaced(std::wstring text, std::wstring_view marker, const std::wstring& value) {
  const std::size_t at = text.find(marker);
  if (at != std::wstring::npos) text.replace(at, marker.size(), value);
  return text;
}

// The options box's state while it is shown.
struct OptionsBox {
  ExportChoice shown;
  std::optional<ExportChoice> chosen;
};

ExportFields FieldsIn(HWND box) {
  ExportFields fields;
  fields.applyMute = IsDlgButtonChecked(box, kApplyMute) == BST_CHECKED;
  fields.bySeconds = IsDlgButtonChecked(box, kBySeconds) == BST_CHECKED;
  fields.loops = BytesFromControlText(WindowText(GetDlgItem(box, kLoops))).str();
  fields.seconds = BytesFromControlText(WindowText(GetDlgItem(box, kSeconds))).str();
  fields.fade = BytesFromControlText(WindowText(GetDlgItem(box, kFade))).str();
  return fields;
}

// The field not in use is off, and OK only takes fields the core accepts.
void Refresh(HWND box) {
  const ExportFields fields = FieldsIn(box);
  EnableWindow(GetDlgItem(box, kLoops), fields.bySeconds ? FALSE : TRUE);
  EnableWindow(GetDlgItem(box, kSeconds), fields.bySeconds ? TRUE : FALSE);
  ExportField bad = ExportField::None;
  EnableWindow(GetDlgItem(box, IDOK), ChoiceOf(fields, bad) ? TRUE : FALSE);
}

INT_PTR CALLBACK OptionsProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<OptionsBox*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      state = reinterpret_cast<OptionsBox*>(lParam);
      const ExportFields fields = FieldsOf(state->shown);
      CheckDlgButton(box, kApplyMute, fields.applyMute ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioButton(box, kByLoops, kBySeconds, fields.bySeconds ? kBySeconds : kByLoops);
      SetDlgItemTextW(box, kLoops, ControlTextFromBytes(fields.loops).c_str());
      SetDlgItemTextW(box, kSeconds, ControlTextFromBytes(fields.seconds).c_str());
      SetDlgItemTextW(box, kFade, ControlTextFromBytes(fields.fade).c_str());
      Refresh(box);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          ExportField bad = ExportField::None;
          state->chosen = ChoiceOf(FieldsIn(box), bad);
          if (state->chosen) EndDialog(box, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(box, IDCANCEL);
          return TRUE;
        default:
          if (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == BN_CLICKED) Refresh(box);
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// The progress box's procedure: Cancel (its button, Escape, its close box) stops the render.
INT_PTR CALLBACK ProgressProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<ExportRun*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      RECT place{7, 22, 7 + 166, 22 + 10};
      MapDialogRect(box, &place);
      HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, place.left,
                                 place.top, place.right - place.left, place.bottom - place.top, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressBar)),
                                 GetModuleHandleW(nullptr), nullptr);
      SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        if (run != nullptr) run->Cancel();
        EnableWindow(GetDlgItem(box, IDCANCEL), FALSE);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      if (run != nullptr) run->Cancel();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<ExportChoice> SystemExportQuestions::Options(HWND owner, const ExportChoice& last) {
  std::wstring faceName;
  DialogTemplateWriter writer =
      BoxWriter(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 180, 100,
                ControlTextFromBytes(res::kExportOptionsCaption), faceName);
  using Class = DialogTemplateWriter::Class;
  writer.AddControl(Class::Button, kApplyMute, ControlTextFromBytes(res::kExportApplyMute),
                    BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 7, 7, 166, 10);
  writer.AddControl(Class::Button, kByLoops, ControlTextFromBytes(res::kExportByLoops),
                    BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 7, 24, 104, 10);
  writer.AddControl(Class::Edit, kLoops, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 115, 23, 58,
                    12);
  writer.AddControl(Class::Button, kBySeconds, ControlTextFromBytes(res::kExportBySeconds),
                    BS_AUTORADIOBUTTON, 7, 41, 104, 10);
  writer.AddControl(Class::Edit, kSeconds, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 115, 40,
                    58, 12);
  writer.AddControl(Class::Static, kFadeLabel, ControlTextFromBytes(res::kExportFadeSeconds),
                    SS_LEFT | SS_NOPREFIX | WS_GROUP, 7, 59, 104, 8);
  writer.AddControl(Class::Edit, kFade, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 115, 57, 58,
                    12);
  writer.AddControl(Class::Button, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 62, 80,
                    53, 14);
  writer.AddControl(Class::Button, IDCANCEL, ControlTextFromBytes(res::kCancelButton),
                    BS_PUSHBUTTON | WS_TABSTOP, 120, 80, 53, 14);
  OptionsBox state{last, std::nullopt};
  const INT_PTR answer =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), writer.Template(), owner, OptionsProc,
                              reinterpret_cast<LPARAM>(&state));
  if (answer != IDOK) return std::nullopt;
  return state.chosen;
}

std::optional<ExportQuestions::Target> SystemExportQuestions::Name(HWND owner) {
  // Pairs of a name and its patterns, each ended by a NUL, the list by one more.
  std::wstring filter;
  for (const ExportFilter& one : ExportFilters()) {
    filter += ControlTextFromBytes(one.description);
    filter += L'\0';
    filter += ControlTextFromBytes(one.patterns);
    filter += L'\0';
  }
  filter += L'\0';
  const std::wstring title = ControlTextFromBytes(res::kExportCommand);
  std::vector<wchar_t> name(32768, L'\0');
  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = owner;
  box.lpstrFilter = filter.c_str();
  box.nFilterIndex = 1;
  box.lpstrFile = name.data();
  box.nMaxFile = static_cast<DWORD>(name.size());
  box.lpstrTitle = title.c_str();
  box.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&box)) return std::nullopt;
  // The suffix is the core's to add, from the filter chosen.
  return Target{Utf8FromWide(name.data()), static_cast<int>(box.nFilterIndex) - 1};
}

void SystemExportQuestions::Failed(HWND owner, const std::wstring& message) {
  MessageBoxW(owner, message.c_str(), Caption().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

WindowExport::~WindowExport() { Cancel(); }

void WindowExport::Start(const ByteString& song, std::int32_t channels, std::uint32_t audibleNow) {
  if (m_run.Running()) return;
  const std::optional<ExportChoice> choice = m_questions->Options(m_window, m_choice);
  if (!choice) return;
  m_choice = *choice;
  const std::optional<ExportQuestions::Target> target = m_questions->Name(m_window);
  if (!target || target->path.empty()) return;
  ExportJob job;
  job.song = song.str();
  job.channels = channels;
  job.profileName = std::string(res::LoadResourceString(res::IDS_PROFILE_NAME));
  job.path = ExportPath(target->path, target->filter);
  job.length = RenderLengthOf(*choice);
  job.audibleChannels = ExportedChannels(*choice, audibleNow);
  m_pathShown = WideFromUtf8(job.path);
  HWND window = m_window;
  if (!m_run.Start(std::move(job), [window] { PostMessageW(window, kEndedMessage, 0, 0); })) return;
  m_startedAt = GetTickCount64();
  SetTimer(m_window, kPollTimer, 50, nullptr);
}

bool WindowExport::OnMessage(UINT message, WPARAM wParam) {
  if (message == kEndedMessage) {
    Ended();
    return true;
  }
  if (message == WM_TIMER && wParam == kPollTimer) {
    Poll();
    return true;
  }
  return false;
}

void WindowExport::Poll() {
  if (!m_run.Running()) return;
  if (m_progress == nullptr) {
    if (GetTickCount64() - m_startedAt < static_cast<ULONGLONG>(kExportProgressDelayMs)) return;
    std::wstring faceName;
    DialogTemplateWriter writer =
        BoxWriter(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 180, 58,
                  Caption(), faceName);
    using Class = DialogTemplateWriter::Class;
    writer.AddControl(Class::Static, kProgressText, ControlTextFromBytes(res::kExportProgressText),
                      SS_LEFT | SS_NOPREFIX, 7, 7, 166, 10);
    writer.AddControl(Class::Button, IDCANCEL, ControlTextFromBytes(res::kCancelButton),
                      BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 38, 53, 14);
    m_progress = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), writer.Template(), m_window,
                                            ProgressProc, reinterpret_cast<LPARAM>(&m_run));
    if (m_progress == nullptr) return;
    // Window-modal while it shows: the window waits, the song plays on.
    EnableWindow(m_window, FALSE);
  }
  SendDlgItemMessageW(
      m_progress, kProgressBar, PBM_SETPOS,
      static_cast<WPARAM>(ExportProgressPerMille(m_run.CallsDone(), m_run.CallsExpected())), 0);
}

void WindowExport::CloseProgress() {
  KillTimer(m_window, kPollTimer);
  if (m_progress == nullptr) return;
  EnableWindow(m_window, TRUE);
  DestroyWindow(m_progress);
  m_progress = nullptr;
}

void WindowExport::Ended() {
  if (!m_run.Running()) return;  // a message left over from an export already ended
  const ExportOutcome outcome = m_run.Join();
  CloseProgress();
  if (outcome.end != ExportEnd::Failed) return;
  const std::wstring message =
      Replaced(Replaced(ControlTextFromBytes(res::kExportFailedText), L"%1", m_pathShown), L"%2",
               ControlTextFromBytes(ExportFailureReason(outcome.systemError)));
  m_questions->Failed(m_window, message);
}

void WindowExport::Cancel() {
  m_run.Cancel();
  if (m_run.Running()) m_run.Join();
  CloseProgress();
}
