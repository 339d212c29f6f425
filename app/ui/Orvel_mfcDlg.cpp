#include "app/ui/Orvel_mfcDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

#include "app/core/ExportChoice.h"
#include "app/core/SongFile.h"
#include "app/core/UserConfig.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AudioExport.h"
#include "app/ui/ChangedSongBox.h"
#include "app/ui/DiagnosticsList.h"
#include "app/ui/DialogEdit.h"
#include "app/ui/DialogUnits.h"
#include "app/ui/EditorSelections.h"
#include "app/ui/GrowingLayout.h"
#include "app/ui/LineNumberMargin.h"
#include "app/ui/PlaybackControls.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/ResourceImages.h"
#include "app/ui/SaveFailureBox.h"
#include "app/ui/SongDiagnosticsView.h"
#include "app/ui/SongFileCommands.h"
#include "app/ui/SongFilePicker.h"
#include "app/ui/StatusLineView.h"
#include "app/ui/TextExchange.h"
#include "platform/files/ReplaceFile.h"
#include "render/SongRender.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/StringTable.h"

COrvel_mfcDlg::COrvel_mfcDlg(QWidget* parent) : QDialog(parent) {
  m_built = BuildDialog(*this, res::kMainDialog);
  m_play = qobject_cast<QPushButton*>(Control(res::IDC_PLAY));
  m_stop = qobject_cast<QPushButton*>(Control(res::IDC_STOP));
  m_clear = qobject_cast<QPushButton*>(Control(res::IDC_CLEAR));
  m_songEdit = qobject_cast<QPlainTextEdit*>(Control(res::IDC_SONG));
  m_referenceEdit = qobject_cast<QPlainTextEdit*>(Control(res::IDC_REFERENCE));
  connect(m_clear, &QPushButton::clicked, this, &COrvel_mfcDlg::OnClear);
  connect(m_play, &QPushButton::clicked, this, &COrvel_mfcDlg::OnPlay);
  connect(m_stop, &QPushButton::clicked, this, &COrvel_mfcDlg::OnStop);
  // The keys of music editors and IDEs, wherever the focus is in the window (the editor too);
  // they press the buttons, so they do exactly what a click does.
  auto* playKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(playKey, &QShortcut::activated, m_play, &QPushButton::click);
  auto* stopKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5), this);
  connect(stopKey, &QShortcut::activated, m_stop, &QPushButton::click);
  m_appIcon = LoadAppIcon();
  m_caption = windowTitle();
  // The channel count is the settings' and is written on this thread only.
  m_selections = std::make_unique<EditorSelections>(*m_songEdit);
  m_diagnostics = new SongDiagnosticsView(*m_songEdit, *m_selections,
                                          [this] { return m_core.Sequencer().m_channelCount; });
  m_playingNotes = new PlayingNotesView(m_core, *m_songEdit, *m_selections, *KeyboardStrip());
  m_files = std::make_unique<SongFileCommands>(*this, *m_songEdit);
  m_growth = std::make_unique<GrowingLayout>(*this, m_built);
  m_lineNumbers = new LineNumberMargin(*static_cast<DialogEdit*>(m_songEdit));
  m_diagnosticsList = new DiagnosticsList(*this, *m_songEdit, *m_diagnostics);
  AddDocumentKeys();
  m_playback = new PlaybackControls(*this, *m_songEdit, *m_playingNotes);
  new StatusLineView(m_core, *m_songEdit, *m_playingNotes, *StatusLine());  // owned by the label
  m_export = std::make_unique<AudioExport>();
  connect(m_export.get(), &AudioExport::Finished, this, &COrvel_mfcDlg::ExportFinished);
  // A song file dropped anywhere on the window opens, the editor included (whose own drop would
  // insert the file's name as text).
  setAcceptDrops(true);
  m_songEdit->viewport()->installEventFilter(this);
  connect(m_diagnostics, &SongDiagnosticsView::Checked, this, &COrvel_mfcDlg::ShowWarningCount);
  connect(m_files.get(), &SongFileCommands::documentChanged, this, &COrvel_mfcDlg::UpdateCaption);
  // What a conversion on opening left out is listed with the checker's findings, shown then.
  connect(m_files.get(), &SongFileCommands::opened, this, [this] {
    m_diagnosticsList->ShowConversionReport(m_files->SourceOfReport(), m_files->Report());
    if (!m_files->Report().empty()) SetDiagnosticsListShown(true);
  });
  connect(m_songEdit->document(), &QTextDocument::contentsChanged, this,
          &COrvel_mfcDlg::UpdateCaption);
}

void COrvel_mfcDlg::ShowWarningCount(int warnings) {
  m_warnings = warnings;
  UpdateCaption();
}

void COrvel_mfcDlg::UpdateCaption() {
  // Before start-up completed the editor holds no document yet. A clean song shows no count.
  const QString prefix = m_running ? m_files->CaptionPrefix() : QString();
  const QString warnings =
      m_warnings == 0 ? QString() : ControlTextFromBytes(res::kWarningsCaption).arg(m_warnings);
  setWindowTitle(prefix + m_caption + warnings);
}

QLabel* COrvel_mfcDlg::StatusLine() const { return m_growth->StatusLine(); }

void COrvel_mfcDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_growth->Apply();
}

COrvel_mfcDlg::~COrvel_mfcDlg() = default;

QLabel* COrvel_mfcDlg::KeyboardStrip() const {
  for (const BuiltControl& control : m_built.controls) {
    if (control.source->controlClass == res::ControlClass::Static &&
        control.source->image == res::IDB_KEYBOARD) {
      return qobject_cast<QLabel*>(control.widget);
    }
  }
  return nullptr;
}

int COrvel_mfcDlg::DoModal() {
  // The window exists (it has a handle) and stands centred before start-up runs, as a dialog's
  // does, so whatever start-up shows over it (the device message) comes up in the middle too.
  winId();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  if (!OnInitDialog()) return QDialog::Rejected;
  return exec();
}

bool COrvel_mfcDlg::OnInitDialog() { return m_core.OnInitDialog(*this); }

void COrvel_mfcDlg::SetIcons() { setWindowIcon(m_appIcon); }

void COrvel_mfcDlg::StartWindowTimer() {
  // The window timer's messages get the default handling only.
  m_uiTimer.start(kUiTimerInterval, this);
  m_uiTimerId = kUiTimerId;
}

void COrvel_mfcDlg::KillWindowTimer() {
  m_uiTimer.stop();
  m_uiTimerId = 0;
}

bool COrvel_mfcDlg::OpenSoundDevice() {
  auto handle = static_cast<quintptr>(winId());
  return m_core.InitSoundDevice(handle != 0 ? reinterpret_cast<HWND>(handle)
                                            : reinterpret_cast<HWND>(this));
}

void COrvel_mfcDlg::ShowDeviceFailure() {
  QMessageBox box(QMessageBox::Warning, ControlTextFromBytes(res::kDeviceFailureCaption),
                  ControlTextFromBytes(res::kDeviceFailureText), QMessageBox::Ok, this);
  box.exec();
}

void COrvel_mfcDlg::Started() {
  m_running = true;
  m_files->Started();
  ApplyUserConfig();
  m_play->setFocus(Qt::OtherFocusReason);
}

bool COrvel_mfcDlg::DestroyWindow() { return m_core.DestroyWindow(*this); }

bool COrvel_mfcDlg::AskAtClose() { return m_files->AskAtClose(); }

DialogCore::ChangedSongAnswer COrvel_mfcDlg::AskChangedSong() { return AskChangedSongBox(this); }

bool COrvel_mfcDlg::AskCloseWithoutSaving(const std::vector<SaveFailure>& failures) {
  return ::AskCloseWithoutSaving(this, failures);
}

void COrvel_mfcDlg::Closing() {
  m_playingNotes->Stopped();
  if (m_running) KeepUserConfig();
  m_export->Cancel();     // a running export stops and leaves no file
  m_diagnostics->Stop();  // a check in progress ends at its next step: nothing waits for it
}

void COrvel_mfcDlg::Destroyed() { hide(); }

void COrvel_mfcDlg::done(int result) {
  if (!m_core.WindowGone() && !DestroyWindow()) return;  // the user went back to the window
  QDialog::done(result);
}

BOOL COrvel_mfcDlg::UpdateData(BOOL saveAndValidate) {
  DoDataExchange(saveAndValidate != FALSE);
  return TRUE;
}

ControlTexts COrvel_mfcDlg::TakeControlTexts() const {
  return {m_songExchange.Taken(m_songEdit->toPlainText().toStdU16String()),
          m_referenceExchange.Taken(m_referenceEdit->toPlainText().toStdU16String())};
}

void COrvel_mfcDlg::DoDataExchange(bool saveAndValidate) {
  if (saveAndValidate) {
    m_core.StoreTexts(TakeControlTexts());
    return;
  }
  // Once the window runs, the editor's text is the user's: replacing it (Clear) is an edit the
  // editor's own undo takes back. Start-up only fills it.
  ShowText(*m_songEdit, QString::fromStdU16String(m_songExchange.TextOf(m_core.Song().view())),
           m_running);
  m_songExchange.Shown(m_songEdit->toPlainText().toStdU16String());
  ShowText(*m_referenceEdit,
           QString::fromStdU16String(m_referenceExchange.TextOf(m_core.Reference().view())), false);
  m_referenceExchange.Shown(m_referenceEdit->toPlainText().toStdU16String());
}

void COrvel_mfcDlg::ShowText(QPlainTextEdit& edit, const QString& text, bool undoable) {
  // The same text again keeps the cursor, the scroll position and the undo history.
  if (edit.toPlainText() == text) return;
  if (!undoable) {
    edit.setPlainText(text);
    return;
  }
  QTextCursor cursor(edit.document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
}

void COrvel_mfcDlg::OnPlay() {
  m_core.Play(TakeControlTexts());
  m_playingNotes->Started();
}

void COrvel_mfcDlg::OnStop() {
  m_core.Stop();
  m_playingNotes->Stopped();
}

void COrvel_mfcDlg::OnClear() {
  m_core.Clear(TakeControlTexts());
  m_playingNotes->Stopped();
  UpdateData(FALSE);
  // Ctrl+Z right after a click on Clear takes it back.
  m_songEdit->setFocus(Qt::OtherFocusReason);
}

void COrvel_mfcDlg::SetFilePicker(std::unique_ptr<SongFilePicker> picker) {
  m_files->SetPicker(std::move(picker));
}

void COrvel_mfcDlg::OnOpen() { m_files->Open(); }

bool COrvel_mfcDlg::OpenSongFile(const QString& path) { return m_files->OpenFile(path); }

const ConversionReport& COrvel_mfcDlg::OpenConversionReport() const { return m_files->Report(); }

void COrvel_mfcDlg::OnSaveAs() { m_files->SaveAs(); }

void COrvel_mfcDlg::OnSave() { m_files->Save(); }

void COrvel_mfcDlg::OnNew() {
  if (!m_files->MayStartNew()) return;
  OnClear();
  m_files->Emptied();
}

void COrvel_mfcDlg::OnExport() {
  if (m_export->Running()) return;
  const std::optional<ExportChoice> choice = m_files->Picker().ExportOptions(this, m_exportChoice);
  if (!choice) return;
  m_exportChoice = *choice;
  const std::optional<ExportTarget> target = m_files->Picker().ExportName(this);
  if (!target) return;
  // Copies for the worker: the editor's text as it is now, and the count of channels that play.
  AudioExportJob job;
  job.song = BytesFromControlText(m_songEdit->toPlainText()).str();
  job.channels = m_core.Sequencer().m_channelCount;
  job.profileName = std::string(res::LoadResourceString(res::IDS_PROFILE_NAME));
  job.path = ExportPath(QFile::encodeName(target->path).toStdString(), target->filter);
  job.length = RenderLengthOf(*choice);
  job.audibleChannels = ExportedChannels(*choice, m_core.AudibleChannels());
  if (!m_export->Start(std::move(job))) return;
  // No maximum until the render knows its length: the bar just shows that it works.
  m_exportProgress = new QProgressDialog(ControlTextFromBytes(res::kExportProgressText),
                                         ControlTextFromBytes(res::kCancelButton), 0, 0, this);
  m_exportProgress->setWindowModality(Qt::WindowModal);
  m_exportProgress->setAutoClose(false);
  m_exportProgress->setAutoReset(false);
  m_exportProgress->setMinimumDuration(300);
  connect(m_exportProgress, &QProgressDialog::canceled, m_export.get(), &AudioExport::Cancel);
  m_exportPoll.start(50, this);
}

void COrvel_mfcDlg::ExportFinished(bool written, const QString& error) {
  m_exportPoll.stop();
  if (m_updatingProgress) {
    // Reached from inside the progress dialog's setValue (a modal one runs the events there):
    // it cannot be deleted under itself, so this runs again once setValue has returned.
    QMetaObject::invokeMethod(
        this, [this, written, error] { ExportFinished(written, error); }, Qt::QueuedConnection);
    return;
  }
  // Gone before any box: left to a later deletion, its timer would still show it (window-modal)
  // 300 ms after the start, over the box and blocking it, in the box's own event loop.
  delete m_exportProgress;
  m_exportProgress = nullptr;
  if (!written && !error.isEmpty()) m_files->Picker().Failed(this, error);
}

void COrvel_mfcDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_exportPoll.timerId()) {
    if (m_exportProgress == nullptr) return;
    // However the dialog was cancelled (its button, Escape, its close box), the render stops.
    if (m_exportProgress->wasCanceled()) {
      m_export->Cancel();
    } else {
      const int64_t expected = m_export->CallsExpected();
      if (expected > 0 && expected <= std::numeric_limits<int>::max()) {
        m_updatingProgress = true;
        m_exportProgress->setMaximum(static_cast<int>(expected));
        m_exportProgress->setValue(
            static_cast<int>(std::min<int64_t>(m_export->CallsDone(), expected)));
        m_updatingProgress = false;
      }
    }
    return;
  }
  // The window timer and every other: the default handling.
  QDialog::timerEvent(event);
}

namespace {

// The first local file a drag carries, when it is a song file.
std::optional<QString> DroppedSongFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() &&
        QFileInfo(url.toLocalFile()).suffix().compare(QStringLiteral("mml"), Qt::CaseInsensitive) ==
            0) {
      return url.toLocalFile();
    }
  }
  return std::nullopt;
}

}  // namespace

void COrvel_mfcDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedSongFile(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QDialog::dragEnterEvent(event);
}

void COrvel_mfcDlg::dropEvent(QDropEvent* event) {
  if (const std::optional<QString> path = DroppedSongFile(event->mimeData())) {
    event->acceptProposedAction();
    OpenSongFile(*path);
    return;
  }
  QDialog::dropEvent(event);
}

bool COrvel_mfcDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    if (watched == m_songEdit->viewport()) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (const std::optional<QString> path = DroppedSongFile(drop->mimeData())) {
        drop->acceptProposedAction();
        if (type == QEvent::Drop) OpenSongFile(*path);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void COrvel_mfcDlg::OnSysCommand(UINT id) {
  if ((id & 0xFFF0) == res::IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
  }
}

void COrvel_mfcDlg::BuildSystemMenu() {
  if (m_systemMenu != nullptr) return;
  m_systemMenu = new QMenu(this);
  const std::string_view about = res::LoadResourceString(res::IDS_ABOUTBOX);
  if (about.empty()) return;
  m_systemMenu->setSeparatorsCollapsible(false);
  QAction* open = m_systemMenu->addAction(ControlTextFromBytes(res::kOpenCommand));
  connect(open, &QAction::triggered, this, &COrvel_mfcDlg::OnOpen);
  QAction* saveAs = m_systemMenu->addAction(ControlTextFromBytes(res::kSaveAsCommand));
  connect(saveAs, &QAction::triggered, this, &COrvel_mfcDlg::OnSaveAs);
  QAction* exportAudio = m_systemMenu->addAction(ControlTextFromBytes(res::kExportCommand));
  connect(exportAudio, &QAction::triggered, this, &COrvel_mfcDlg::OnExport);
  AddDocumentCommands(*m_systemMenu);
  m_systemMenu->addSeparator();
  m_playback->AddToMenu(*m_systemMenu);
  m_systemMenu->addSeparator();
  QAction* action = m_systemMenu->addAction(ControlTextFromBytes(about));
  action->setData(res::IDM_ABOUTBOX);
  connect(action, &QAction::triggered, this, [this] { OnSysCommand(res::IDM_ABOUTBOX); });
}

// The window manager owns the real system menu, so the About command is offered on a right
// click anywhere on the window outside the two text boxes (they have menus of their own).
void COrvel_mfcDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu == nullptr || m_systemMenu->isEmpty()) {
    QDialog::contextMenuEvent(event);
    return;
  }
  m_systemMenu->popup(event->globalPos());
  event->accept();
}

void COrvel_mfcDlg::paintEvent(QPaintEvent* event) {
  if (!isMinimized()) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QSize iconSize(32, 32);
  painter.drawPixmap(MinimizedIconOrigin(size(), iconSize), m_appIcon.pixmap(iconSize));
}
