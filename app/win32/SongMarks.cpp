#include "app/win32/SongMarks.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/ControlText.h"
#include "app/win32/EditControl.h"
#include "platform/codepage/CodePage932.h"

namespace {

constexpr std::size_t kMostShown = 2000;  // marks drawn at once: more are not readable
constexpr int kLongestDrawn = 400;        // characters of one mark

}  // namespace

SongMarks::SongMarks(HWND window, HWND editor, std::function<std::int32_t()> channelCount)
    : m_window(window), m_editor(editor), m_channelCount(std::move(channelCount)) {
  m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
  if (m_tooltip != nullptr) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The editor's mouse messages come by RelayMouse, not by one more subclass of the editor.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(editor);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Long messages wrap instead of running off the screen.
    SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
  }
  m_checker = std::make_unique<BackgroundCheck>(
      CheckLanguage::Japanese,
      [this](std::uint64_t generation, std::string bytes, std::vector<SongDiagnostic> found) {
        {
          const std::lock_guard guard(m_resultMutex);
          m_result = Result{generation, std::move(bytes), std::move(found)};
        }
        PostMessageW(m_window, kCheckedMessage, 0, 0);
      });
}

SongMarks::~SongMarks() {
  Stop();
  if (m_tooltip != nullptr) DestroyWindow(m_tooltip);
}

void SongMarks::Stop() {
  KillTimer(m_window, kQuietTimer);
  m_checker->Stop();
}

void SongMarks::TextChanged() {
  ++m_generation;  // whatever is being checked now is of an older text
  SetTimer(m_window, kQuietTimer, kQuietMs, nullptr);
}

void SongMarks::CheckNow() {
  KillTimer(m_window, kQuietTimer);
  m_checker->Submit(m_generation, BytesFromControlText(WindowText(m_editor)).str(),
                    m_channelCount());
}

void SongMarks::TakeResult() {
  std::optional<Result> result;
  {
    const std::lock_guard guard(m_resultMutex);
    result.swap(m_result);
  }
  // Only for the very text checked: an edit since leaves it unused, the next check follows.
  if (!result || result->generation != m_generation || m_checker->Stopping()) return;
  const std::vector<int> places = PlacesOfBytes(result->bytes);
  m_diagnostics = std::move(result->diagnostics);
  m_checkedText = std::move(result->bytes);
  m_index = MarkIndex(m_diagnostics, places);
  m_messages.clear();
  for (const SongDiagnostic& d : m_diagnostics)
    m_messages.push_back(ControlTextFromBytes(d.message));
  m_warnings = CountWarnings(m_diagnostics);
  m_shownGeneration = result->generation;
  InvalidateRect(m_editor, nullptr, FALSE);
}

void SongMarks::Paint(HWND editor) const {
  if (m_shownGeneration != m_generation || m_index.size() == 0) return;
  Layout layout;
  layout.generation = m_shownGeneration;
  GetClientRect(editor, &layout.client);
  const auto line = static_cast<int>(SendMessageW(editor, EM_GETFIRSTVISIBLELINE, 0, 0));
  layout.firstCharacter = static_cast<int>(SendMessageW(editor, EM_LINEINDEX, line, 0));
  layout.firstPlace = SendMessageW(editor, EM_POSFROMCHAR,
                                   static_cast<WPARAM>(std::max(layout.firstCharacter, 0)), 0);
  layout.font = reinterpret_cast<HFONT>(SendMessageW(editor, WM_GETFONT, 0, 0));
  HDC dc = GetDC(editor);
  if (m_wavesLayout != layout) {
    MeasureWaves(editor, dc, line, layout.client);
    m_wavesLayout = layout;
  }
  HPEN warning = CreatePen(PS_SOLID, 1, RGB(0xD0, 0x20, 0x20));
  HPEN note = CreatePen(PS_SOLID, 1, RGB(0x20, 0x60, 0xD0));
  const HGDIOBJ oldPen = SelectObject(dc, warning);
  // Notes first: a warning at the same place is drawn over them.
  for (const bool warnings : {false, true}) {
    SelectObject(dc, warnings ? warning : note);
    for (const Wave& wave : m_waves) {
      if (wave.warning == warnings)
        Polyline(dc, wave.points.data(), static_cast<int>(wave.points.size()));
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(warning);
  DeleteObject(note);
  ReleaseDC(editor, dc);
}

void SongMarks::MeasureWaves(HWND editor, HDC dc, int firstLine, const RECT& client) const {
  m_waves.clear();
  const HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(editor, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, oldFont);
  const int lines = client.bottom / std::max<int>(metrics.tmHeight, 1) + 1;
  const auto from = static_cast<int>(SendMessageW(editor, EM_LINEINDEX, firstLine, 0));
  auto to = static_cast<int>(SendMessageW(editor, EM_LINEINDEX, firstLine + lines + 1, 0));
  if (to < 0) to = GetWindowTextLengthW(editor) + 1;
  // A wave under the characters from left to right at the top of a line.
  const auto wave = [&](bool warning, int left, int right, int top) {
    const int bottom = top + metrics.tmHeight - 1;
    Wave made{warning, {}};
    for (int x = left, i = 0; x <= right; x += 2, ++i)
      made.points.push_back({x, bottom - (i % 2) * 2});
    if (made.points.size() >= 2) m_waves.push_back(std::move(made));
  };
  for (const MarkSpan& span : m_index.In(from, to, kMostShown)) {
    const bool isWarning =
        m_diagnostics[span.diagnostic].severity == SongDiagnostic::Severity::Warning;
    // Each line's stretch of the mark on its own.
    int left = 0;
    int right = -1;
    int top = 0;
    const int last = std::min(span.to, span.from + kLongestDrawn);
    for (int c = span.from; c < last; ++c) {
      const LRESULT place = SendMessageW(editor, EM_POSFROMCHAR, static_cast<WPARAM>(c), 0);
      if (place == -1) break;
      const int x = static_cast<short>(LOWORD(place));
      const int y = static_cast<short>(HIWORD(place));
      if (right >= left && y != top) {
        wave(isWarning, left, right, top);
        right = -1;
      }
      if (right < left) {
        left = x;
        top = y;
      }
      right = x + metrics.tmAveCharWidth;
    }
    if (right >= left) wave(isWarning, left, right, top);
  }
}

std::wstring SongMarks::MessagesAt(int character) const {
  if (m_shownGeneration != m_generation || character < 0) return {};
  std::wstring text;
  std::vector<std::size_t> shown;
  for (const MarkSpan& span : m_index.At(character)) {
    if (std::find(shown.begin(), shown.end(), span.diagnostic) != shown.end()) continue;
    shown.push_back(span.diagnostic);
    if (!text.empty()) text += L"\r\n";
    text += m_messages[span.diagnostic];
  }
  return text;
}

void SongMarks::RelayMouse(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) const {
  if (m_tooltip == nullptr) return;
  MSG relayed{};
  relayed.hwnd = editor;
  relayed.message = message;
  relayed.wParam = wParam;
  relayed.lParam = lParam;
  SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void SongMarks::MouseMoved(LPARAM place) {
  const LRESULT found = SendMessageW(m_editor, EM_CHARFROMPOS, 0, place);
  const int character = static_cast<int>(LOWORD(found));
  if (character == m_tipCharacter) return;
  m_tipCharacter = character;
  // Another place, perhaps another message: the tip is asked for its text again.
  if (m_tooltip != nullptr && MessagesAt(character) != m_tipText)
    SendMessageW(m_tooltip, TTM_POP, 0, 0);
}

bool SongMarks::OnNotify(LPARAM header) {
  auto* notify = reinterpret_cast<NMHDR*>(header);
  if (notify == nullptr || notify->hwndFrom != m_tooltip || notify->code != TTN_GETDISPINFOW)
    return false;
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
  m_tipText = MessagesAt(m_tipCharacter);
  info->lpszText = m_tipText.data();
  return true;
}
