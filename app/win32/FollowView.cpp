#include "app/core/EditorView.h"

#include "app/win32/FollowView.h"

#include <algorithm>

#include "app/core/DialogCore.h"
#include "app/win32/ControlText.h"

void FollowView::Follow(HWND editor, DialogCore& core) {
  if (!m_on) return;
  const DialogCore::PlaybackPosition position = core.ReadPlaybackPosition();
  if (!position.playing) return;
  const ByteString& song = core.Song();
  if (m_placesOf != song.constData() || m_placesSize != song.size()) {
    m_places = PlacesOfBytes(song.view());
    m_placesOf = song.constData();
    m_placesSize = song.size();
  }
  DWORD from = 0;
  DWORD caret = 0;
  SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&caret));
  // The first byte at or after the caret's place; places never decrease.
  const auto found = std::lower_bound(m_places.begin(), m_places.end(), static_cast<int>(caret));
  const auto cursorByte = static_cast<std::int32_t>(std::min<std::ptrdiff_t>(
      found - m_places.begin(), static_cast<std::ptrdiff_t>(m_places.size()) - 1));
  const std::int32_t note =
      FollowedNoteOffset(song.constData(), static_cast<std::int32_t>(song.size()), cursorByte,
                         position.noteOffsets, core.Sequencer().DrivenChannelCount());
  if (note < 0) return;
  const auto line = static_cast<int>(SendMessageW(
      editor, EM_LINEFROMCHAR, static_cast<WPARAM>(m_places[static_cast<std::size_t>(note)]), 0));
  const auto first = static_cast<int>(SendMessageW(editor, EM_GETFIRSTVISIBLELINE, 0, 0));
  RECT format{};
  SendMessageW(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  HDC dc = GetDC(editor);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(editor, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(editor, dc);
  const int lineHeight = std::max(static_cast<int>(metrics.tmHeight), 1);
  const std::optional<int> top =
      FollowTopLine(line, first, (format.bottom - format.top) / lineHeight);
  if (top) SendMessageW(editor, EM_LINESCROLL, 0, static_cast<LPARAM>(*top - first));
}
