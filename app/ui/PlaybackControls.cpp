#include "app/ui/PlaybackControls.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>

#include <algorithm>

#include "app/core/DialogCore.h"
#include "app/core/EditorView.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/TextExchange.h"
#include "res/Resource.h"
#include "res/StringTable.h"

namespace {

constexpr int kKeyedChannels = 10;  // Ctrl+1 .. Ctrl+9, and Ctrl+0 for the tenth

Qt::Key DigitKey(int channel) {
  return static_cast<Qt::Key>(Qt::Key_0 + (channel + 1) % kKeyedChannels);
}

}  // namespace

PlaybackControls::PlaybackControls(COrvel_mfcDlg& dialog, QPlainTextEdit& editor,
                                   PlayingNotesView& notes)
    : QObject(&dialog), m_dialog(dialog), m_core(dialog.Core()), m_editor(editor), m_notes(notes) {
  // Window-wide, as F5 is: the editor keeps its own keys, and these it does not use.
  auto* line = new QShortcut(QKeySequence(Qt::Key_F6), &dialog);
  connect(line, &QShortcut::activated, this, &PlaybackControls::PlayFromLine);
  auto* cursor = new QShortcut(QKeySequence(Qt::Key_F7), &dialog);
  connect(cursor, &QShortcut::activated, this, &PlaybackControls::PlayFromCursor);
  auto* stop = new QShortcut(QKeySequence(Qt::Key_F8), &dialog);
  connect(stop, &QShortcut::activated, &dialog, &COrvel_mfcDlg::OnStop);
  for (int channel = 0; channel < kKeyedChannels; ++channel) {
    auto* mute = new QShortcut(QKeySequence(Qt::CTRL | DigitKey(channel)), &dialog);
    connect(mute, &QShortcut::activated, this, [this, channel] { ToggleMute(channel); });
    auto* solo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | DigitKey(channel)), &dialog);
    connect(solo, &QShortcut::activated, this, [this, channel] { ToggleSolo(channel); });
  }
  connect(&m_notes, &PlayingNotesView::NotesMoved, this, &PlaybackControls::Follow);
  connect(&m_editor, &QPlainTextEdit::cursorPositionChanged, this, &PlaybackControls::Follow);
}

std::int32_t PlaybackControls::ByteOffsetOf(const std::vector<int>& positions, int position) {
  // The first byte at or after the position; positions never decrease.
  const auto found = std::lower_bound(positions.begin(), positions.end(), position);
  const auto last = positions.empty() ? 0 : static_cast<std::int32_t>(positions.size() - 1);
  return std::min(static_cast<std::int32_t>(found - positions.begin()), last);
}

void PlaybackControls::PlayFromLine() {
  ControlTexts texts = m_dialog.TakeControlTexts();
  const std::vector<int> positions =
      DocumentPositionsOfBytes(texts.song ? texts.song->view() : m_core.Song().view());
  const std::int32_t offset = ByteOffsetOf(positions, m_editor.textCursor().position());
  m_core.PlayFromLine(std::move(texts), offset);
  m_notes.Started();
}

void PlaybackControls::PlayFromCursor() {
  ControlTexts texts = m_dialog.TakeControlTexts();
  const std::vector<int> positions =
      DocumentPositionsOfBytes(texts.song ? texts.song->view() : m_core.Song().view());
  const QTextCursor cursor = m_editor.textCursor();
  const std::int32_t from = ByteOffsetOf(positions, cursor.selectionStart());
  const std::int32_t to = ByteOffsetOf(positions, cursor.selectionEnd());
  if (to > from) {
    m_core.PlaySelection(std::move(texts), from, to);
  } else {
    m_core.PlayFromCursor(std::move(texts), from);
  }
  m_notes.Started();
}

void PlaybackControls::ToggleMute(int channel) {
  m_core.ToggleMute(channel);
  m_notes.Refresh();  // greyed at once, not at the next refresh
}

void PlaybackControls::ToggleSolo(int channel) {
  m_core.ToggleSolo(channel);
  m_notes.Refresh();
}

void PlaybackControls::AddToMenu(QMenu& menu) {
  m_channelMenu = menu.addMenu(ControlTextFromBytes(res::kChannelMenu));
  connect(m_channelMenu, &QMenu::aboutToShow, this, &PlaybackControls::FillChannelMenu);
  FillChannelMenu();
  m_followAction = menu.addAction(ControlTextFromBytes(res::kFollowCommand));
  m_followAction->setCheckable(true);
  m_followAction->setChecked(m_following);
  connect(m_followAction, &QAction::toggled, this, &PlaybackControls::SetFollowing);
}

void PlaybackControls::FillChannelMenu() {
  m_channelMenu->clear();
  const int driven = m_core.Sequencer().DrivenChannelCount();
  for (int channel = 0; channel < driven; ++channel) {
    if (channel > 0) m_channelMenu->addSeparator();
    const QString number = QString::number(channel + 1);
    QAction* mute = m_channelMenu->addAction(ControlTextFromBytes(res::kMuteItem).arg(number));
    mute->setCheckable(true);
    mute->setChecked(m_core.Muted(channel));
    connect(mute, &QAction::triggered, this, [this, channel] { ToggleMute(channel); });
    QAction* solo = m_channelMenu->addAction(ControlTextFromBytes(res::kSoloItem).arg(number));
    solo->setCheckable(true);
    solo->setChecked(m_core.Soloed(channel));
    connect(solo, &QAction::triggered, this, [this, channel] { ToggleSolo(channel); });
    if (channel < kKeyedChannels) {
      // Shown beside the items; the window's own shortcuts do the work while the menu is closed.
      mute->setShortcut(QKeySequence(Qt::CTRL | DigitKey(channel)));
      mute->setShortcutContext(Qt::WidgetShortcut);
      solo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | DigitKey(channel)));
      solo->setShortcutContext(Qt::WidgetShortcut);
    }
  }
}

void PlaybackControls::SetFollowing(bool on) {
  m_following = on;
  // Set from the kept config too, so the menu's tick shows it.
  if (m_followAction != nullptr && m_followAction->isChecked() != on)
    m_followAction->setChecked(on);
  Follow();  // turned on while playing: at once, not at the next note
}

std::vector<int>& PlaybackControls::PositionsOfSong() {
  if (m_positionsOf != m_core.Song().constData() || m_positionsSize != m_core.Song().size()) {
    m_positions = DocumentPositionsOfBytes(m_core.Song().view());
    m_positionsOf = m_core.Song().constData();
    m_positionsSize = m_core.Song().size();
  }
  return m_positions;
}

void PlaybackControls::Follow() {
  if (!m_following) return;
  const DialogCore::PlaybackPosition position = m_core.ReadPlaybackPosition();
  if (!position.playing) return;
  // The editor's text is what plays only until it is edited; then there is nothing to follow.
  if (m_editor.document()->characterCount() - 1 != PositionsOfSong().back()) return;
  const std::vector<int>& positions = PositionsOfSong();
  const std::int32_t cursorByte = ByteOffsetOf(positions, m_editor.textCursor().position());
  const std::int32_t noteByte =
      FollowedNoteOffset(m_core.Song().constData(), static_cast<std::int32_t>(m_core.Song().size()),
                         cursorByte, position.noteOffsets, m_core.Sequencer().DrivenChannelCount());
  if (noteByte < 0) return;
  const QTextBlock block =
      m_editor.document()->findBlock(positions[static_cast<std::size_t>(noteByte)]);
  if (!block.isValid()) return;
  // Lines in view: the scroll bar counts lines, as the editor does not wrap.
  QScrollBar& bar = *m_editor.verticalScrollBar();
  const int lineHeight = std::max(m_editor.fontMetrics().lineSpacing(), 1);
  const std::optional<int> top =
      FollowTopLine(block.blockNumber(), bar.value(), m_editor.viewport()->height() / lineHeight);
  if (top) bar.setValue(*top);
}
