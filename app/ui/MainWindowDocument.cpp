// The main window's document side: the file commands' keys and menu entries, the recent files,
// the editor's view toggles, and what of the window is kept in the user's config folder.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

#include "app/core/UserConfig.h"
#include "app/ui/DiagnosticsList.h"
#include "app/ui/GrowingLayout.h"
#include "app/ui/LineNumberMargin.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlaybackControls.h"
#include "app/ui/SongFileCommands.h"
#include "app/ui/TextExchange.h"
#include "res/StringTable.h"

namespace {

// Five lines of the list's font, with its frame.
int ListHeight(const QWidget& list) { return list.fontMetrics().height() * 5 + 6; }

}  // namespace

void COrvel_mfcDlg::AddDocumentKeys() {
  // Wherever the focus is in the window, as in every editor.
  const auto key = [this](QKeySequence sequence, void (COrvel_mfcDlg::*command)()) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, command);
  };
  key(QKeySequence(Qt::CTRL | Qt::Key_S), &COrvel_mfcDlg::OnSave);
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &COrvel_mfcDlg::OnSaveAs);
  key(QKeySequence(Qt::CTRL | Qt::Key_O), &COrvel_mfcDlg::OnOpen);
  key(QKeySequence(Qt::CTRL | Qt::Key_N), &COrvel_mfcDlg::OnNew);
}

void COrvel_mfcDlg::AddDocumentCommands(QMenu& menu) {
  QAction* newSong = menu.addAction(ControlTextFromBytes(res::kNewCommand));
  connect(newSong, &QAction::triggered, this, &COrvel_mfcDlg::OnNew);
  QAction* save = menu.addAction(ControlTextFromBytes(res::kSaveCommand));
  connect(save, &QAction::triggered, this, &COrvel_mfcDlg::OnSave);
  QMenu* recent = menu.addMenu(ControlTextFromBytes(res::kRecentFilesMenu));
  recent->setObjectName(QStringLiteral("recentFiles"));
  // Filled as it opens, so it lists what the other commands have just opened or saved.
  connect(recent, &QMenu::aboutToShow, this, [this, recent] { m_files->FillRecentMenu(*recent); });
  m_files->FillRecentMenu(*recent);
  m_lineNumbersAction = menu.addAction(ControlTextFromBytes(res::kLineNumbersToggle));
  m_lineNumbersAction->setCheckable(true);
  connect(m_lineNumbersAction, &QAction::toggled, this, &COrvel_mfcDlg::SetLineNumbersShown);
  m_diagnosticsListAction = menu.addAction(ControlTextFromBytes(res::kDiagnosticsListToggle));
  m_diagnosticsListAction->setCheckable(true);
  connect(m_diagnosticsListAction, &QAction::toggled, this,
          &COrvel_mfcDlg::SetDiagnosticsListShown);
}

void COrvel_mfcDlg::SetLineNumbersShown(bool shown) {
  m_lineNumbers->SetShown(shown);
  if (m_lineNumbersAction != nullptr && m_lineNumbersAction->isChecked() != shown)
    m_lineNumbersAction->setChecked(shown);
}

void COrvel_mfcDlg::SetDiagnosticsListShown(bool shown) {
  m_diagnosticsList->setVisible(shown);
  m_growth->SetBelowEditor(shown ? m_diagnosticsList : nullptr, ListHeight(*m_diagnosticsList));
  if (m_diagnosticsListAction != nullptr && m_diagnosticsListAction->isChecked() != shown)
    m_diagnosticsListAction->setChecked(shown);
}

void COrvel_mfcDlg::ApplyUserConfig() {
  const WindowConfig config = LoadWindowConfig();
  const QSize least = m_growth->DefaultSize();
  const LayoutSize kept =
      KeptWindowSize(config.width, config.height, {least.width(), least.height()});
  if (kept.width != width() || kept.height != height()) resize(kept.width, kept.height);
  if (config.maximized) setWindowState(windowState() | Qt::WindowMaximized);
  SetLineNumbersShown(config.lineNumbers);
  SetDiagnosticsListShown(config.diagnosticsList);
  m_playback->SetFollowing(config.follow);
}

void COrvel_mfcDlg::KeepUserConfig() const {
  // A maximised window keeps the size it goes back to.
  const QSize shown = isMaximized() ? normalGeometry().size() : size();
  WindowConfig config;
  config.width = shown.width();
  config.height = shown.height();
  config.lineNumbers = m_lineNumbers->Shown();
  config.diagnosticsList = !m_diagnosticsList->isHidden();
  config.maximized = isMaximized();
  config.follow = m_playback->Following();
  SaveWindowConfig(config);
}
