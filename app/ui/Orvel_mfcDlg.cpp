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
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QTimerEvent>

#include "app/core/SongFile.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AudioExport.h"
#include "app/ui/ConvertOnOpenBox.h"
#include "app/ui/DialogUnits.h"
#include "app/ui/EditorSelections.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/ResourceImages.h"
#include "app/ui/SaveFailureBox.h"
#include "app/ui/SongDiagnosticsView.h"
#include "app/ui/SongFilePicker.h"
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
                                          [this] { return m_core.m_sequencer.m_channelCount; });
  m_playingNotes = new PlayingNotesView(m_core, *m_songEdit, *m_selections, *KeyboardStrip());
  m_filePicker = std::make_unique<DialogSongFilePicker>();
  m_export = std::make_unique<AudioExport>();
  connect(m_export.get(), &AudioExport::Finished, this, &COrvel_mfcDlg::ExportFinished);
  // A song file dropped anywhere on the window opens, the editor included (whose own drop would
  // insert the file's name as text).
  setAcceptDrops(true);
  m_songEdit->viewport()->installEventFilter(this);
  connect(m_diagnostics, &SongDiagnosticsView::Checked, this, &COrvel_mfcDlg::ShowWarningCount);
}

void COrvel_mfcDlg::ShowWarningCount(int warnings) {
  // A clean song keeps the plain caption.
  setWindowTitle(warnings == 0
                     ? m_caption
                     : m_caption + ControlTextFromBytes(res::kWarningsCaption).arg(warnings));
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

bool COrvel_mfcDlg::OnInitDialog() {
  UpdateData(FALSE);
  BuildSystemMenu();
  setWindowIcon(m_appIcon);
  m_core.m_settingsLoaded = false;
  g_mainDialog = &m_core;
  m_core.StartClock();
  // The window timer's messages get the default handling only.
  m_uiTimer.start(kUiTimerInterval, this);
  m_uiTimerId = kUiTimerId;

  auto handle = static_cast<quintptr>(winId());
  HWND window = handle != 0 ? reinterpret_cast<HWND>(handle) : reinterpret_cast<HWND>(this);
  if (!m_core.InitSoundDevice(window)) {
    QMessageBox box(QMessageBox::Warning, ControlTextFromBytes(res::kDeviceFailureCaption),
                    ControlTextFromBytes(res::kDeviceFailureText), QMessageBox::Ok, this);
    box.exec();
    DestroyWindow();
    return false;
  }
  m_core.BuildReferenceAndLoadSettings();
  m_core.m_settingsLoaded = true;
  UpdateData(FALSE);
  m_songKept = m_songEdit->toPlainText();
  m_running = true;
  m_play->setFocus(Qt::OtherFocusReason);
  return true;
}

bool COrvel_mfcDlg::DestroyWindow() {
  if (m_windowDestroyed) return false;
  // The editor's text in and the sequencer idle in one hold: no tick may read a song buffer
  // that the exchange has just replaced.
  m_core.StopForClose(TakeControlTexts());
  m_playingNotes->Stopped();
  UpdateData(FALSE);
  if (m_core.m_settingsLoaded) {
    const std::vector<SaveFailure> failures = m_core.SaveSettings();
    // Going back leaves everything running, the song in the editor, to be copied out or saved
    // again once the disk or the folder allows it.
    if (!failures.empty() && !AskCloseWithoutSaving(this, failures)) return false;
  }
  m_export->Cancel();  // a running export stops and leaves no file
  m_uiTimer.stop();
  m_uiTimerId = 0;
  m_core.StopClock();
  m_windowDestroyed = true;
  hide();
  return true;
}

void COrvel_mfcDlg::done(int result) {
  if (!m_windowDestroyed && !DestroyWindow()) return;  // the user went back to the window
  QDialog::done(result);
}

BOOL COrvel_mfcDlg::UpdateData(BOOL saveAndValidate) {
  DoDataExchange(saveAndValidate != FALSE);
  return TRUE;
}

ControlTexts COrvel_mfcDlg::TakeControlTexts() const {
  return {ChangedBytes(*m_songEdit, m_songShown), ChangedBytes(*m_referenceEdit, m_referenceShown)};
}

std::optional<ByteString> COrvel_mfcDlg::ChangedBytes(const QPlainTextEdit& edit,
                                                      const QString& shownText) {
  const QString text = edit.toPlainText();
  if (text == shownText) return std::nullopt;
  return BytesFromControlText(text);
}

void COrvel_mfcDlg::DoDataExchange(bool saveAndValidate) {
  if (saveAndValidate) {
    m_core.StoreTexts(TakeControlTexts());
    return;
  }
  // Once the window runs, the editor's text is the user's: replacing it (Clear) is an edit the
  // editor's own undo takes back. Start-up only fills it.
  ShowText(*m_songEdit, ControlTextFromBytes(m_core.m_song), m_running);
  m_songShown = m_songEdit->toPlainText();
  ShowText(*m_referenceEdit, ControlTextFromBytes(m_core.m_reference), false);
  m_referenceShown = m_referenceEdit->toPlainText();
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
}

void COrvel_mfcDlg::SetFilePicker(std::unique_ptr<SongFilePicker> picker) {
  m_filePicker = std::move(picker);
}

void COrvel_mfcDlg::OnOpen() {
  if (const std::optional<QString> name = m_filePicker->OpenName(this)) OpenSongFile(*name);
}

bool COrvel_mfcDlg::OpenSongFile(const QString& path) {
  // An empty editor has nothing to lose.
  const QString current = m_songEdit->toPlainText();
  if (current != m_songKept && !current.isEmpty() && !m_filePicker->DiscardChanges(this))
    return false;
  QFile file(path);
  QByteArray bytes;
  bool read = file.open(QIODevice::ReadOnly) &&
              static_cast<std::uint64_t>(file.size()) <= kMaxSongFileBytes;
  if (read) {
    bytes = file.readAll();
    read = file.error() == QFileDevice::NoError;
  }
  if (!read) {
    m_filePicker->Failed(
        this, ControlTextFromBytes(res::kOpenFailedText).arg(QDir::toNativeSeparators(path)));
    return false;
  }
  // A song for another player is offered converted; Cancel keeps the editor as it is.
  OpenedSong opened =
      OpenSongBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    [this](Dialect dialect) { return AskConvertOnOpen(this, dialect); });
  if (!opened.open) return false;
  m_openReport = std::move(opened.report);
  // As one edit, so the editor's undo brings the text before it back.
  ShowText(*m_songEdit, ControlTextFromBytes(opened.text), true);
  m_songKept = m_songEdit->toPlainText();
  return true;
}

void COrvel_mfcDlg::OnSaveAs() {
  const std::optional<QString> name = m_filePicker->SaveName(this);
  if (!name) return;
  const QString text = m_songEdit->toPlainText();
  const ByteString bytes = BytesFromControlText(text);
  if (!ReplaceFileWhole(QFile::encodeName(*name).toStdString(), bytes.view())) {
    m_filePicker->Failed(
        this, ControlTextFromBytes(res::kSaveFailedText).arg(QDir::toNativeSeparators(*name)));
    return;
  }
  m_songKept = text;
}

void COrvel_mfcDlg::OnExport() {
  if (m_export->Running()) return;
  const std::optional<QString> name = m_filePicker->ExportName(this);
  if (!name) return;
  // Copies for the worker: the editor's text as it is now, and the count of channels that play.
  const ByteString bytes = BytesFromControlText(m_songEdit->toPlainText());
  const std::string_view profile = res::LoadResourceString(res::IDS_PROFILE_NAME);
  if (!m_export->Start(bytes.str(), m_core.m_sequencer.m_channelCount, std::string(profile),
                       QFile::encodeName(*name).toStdString())) {
    return;
  }
  m_exportProgress = new QProgressDialog(ControlTextFromBytes(res::kExportProgressText),
                                         ControlTextFromBytes(res::kCancelButton), 0,
                                         static_cast<int>(kRenderCallCap), this);
  m_exportProgress->setWindowModality(Qt::WindowModal);
  m_exportProgress->setAutoClose(false);
  m_exportProgress->setAutoReset(false);
  m_exportProgress->setMinimumDuration(300);
  connect(m_exportProgress, &QProgressDialog::canceled, m_export.get(), &AudioExport::Cancel);
  m_exportPoll.start(50, this);
}

void COrvel_mfcDlg::ExportFinished(bool written, const QString& error) {
  m_exportPoll.stop();
  if (m_exportProgress != nullptr) {
    m_exportProgress->deleteLater();
    m_exportProgress = nullptr;
  }
  if (!written && !error.isEmpty()) m_filePicker->Failed(this, error);
}

void COrvel_mfcDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_exportPoll.timerId()) {
    if (m_exportProgress == nullptr) return;
    // However the dialog was cancelled (its button, Escape, its close box), the render stops.
    if (m_exportProgress->wasCanceled()) {
      m_export->Cancel();
    } else {
      m_exportProgress->setValue(static_cast<int>(m_export->CallsDone()));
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
