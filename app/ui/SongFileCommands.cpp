#include "app/ui/SongFileCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/core/SongFile.h"
#include "app/ui/ConvertOnOpenBox.h"
#include "app/ui/TextExchange.h"
#include "convert/OpenConverted.h"
#include "platform/files/ReplaceFile.h"
#include "res/StringTable.h"

namespace {

std::string SystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString ShownName(const std::string& path) {
  return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

SongFileCommands::SongFileCommands(QWidget& window, QPlainTextEdit& editor)
    : m_window(window), m_editor(editor), m_picker(std::make_unique<DialogSongFilePicker>()) {}

SongFileCommands::~SongFileCommands() = default;

ByteString SongFileCommands::EditorBytes() const {
  return BytesFromControlText(m_editor.toPlainText());
}

void SongFileCommands::Started() {
  m_document.Start(EditorBytes().view());
  m_recent.Load();
  emit DocumentChanged();
}

void SongFileCommands::Open() {
  if (const std::optional<QString> name = m_picker->OpenName(&m_window)) OpenFile(*name);
}

bool SongFileCommands::OpenFile(const QString& path) {
  if (m_document.WouldLose(EditorBytes().view()) && !m_picker->DiscardChanges(&m_window))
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
    m_picker->Failed(
        &m_window, ControlTextFromBytes(res::kOpenFailedText).arg(QDir::toNativeSeparators(path)));
    return false;
  }
  // A song for another player is offered converted; Cancel keeps the editor as it is.
  OpenedSong opened =
      OpenSongBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    [this](Dialect dialect) { return AskConvertOnOpen(&m_window, dialect); });
  if (!opened.open) return false;
  const QString text = ControlTextFromBytes(opened.text);
  // As one edit, so the editor's undo brings the text before it back.
  if (m_editor.toPlainText() != text) {
    QTextCursor cursor(m_editor.document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
  }
  if (opened.convertedFrom != Dialect::Ours) {
    m_document.Converted();
  } else {
    m_document.Opened(SystemName(QFileInfo(path).absoluteFilePath()), EditorBytes().view());
  }
  Remember(path);
  m_report = std::move(opened.report);
  m_reportSource = QFileInfo(path).fileName();
  emit DocumentChanged();
  emit Opened();
  return true;
}

bool SongFileCommands::Save() {
  if (!m_document.Named()) return SaveAs();
  return WriteTo(QFile::decodeName(QByteArray::fromStdString(m_document.Path())));
}

bool SongFileCommands::SaveAs() {
  const std::optional<PickedSaveName> picked = m_picker->SaveName(&m_window);
  if (!picked) return false;
  return WriteTo(QFile::decodeName(
      QByteArray::fromStdString(WithSongSuffix(SystemName(picked->path), picked->songFilter))));
}

bool SongFileCommands::WriteTo(const QString& path) {
  const ByteString bytes = EditorBytes();
  if (!ReplaceFileWhole(SystemName(path), bytes.view())) {
    m_picker->Failed(
        &m_window, ControlTextFromBytes(res::kSaveFailedText).arg(QDir::toNativeSeparators(path)));
    return false;
  }
  m_document.Saved(SystemName(QFileInfo(path).absoluteFilePath()), bytes.view());
  Remember(path);
  emit DocumentChanged();
  return true;
}

bool SongFileCommands::MayStartNew() {
  return !m_document.WouldLose(EditorBytes().view()) || m_picker->DiscardChangesForNew(&m_window);
}

void SongFileCommands::Emptied() {
  m_document.Emptied();
  emit DocumentChanged();
}

bool SongFileCommands::AskAtClose() {
  if (!m_document.AsksAtClose(EditorBytes().view())) return true;
  const QString name = QFileInfo(ShownName(m_document.Path())).fileName();
  switch (m_picker->AskSaveChanges(&m_window, name)) {
    case SaveChangesAnswer::Save:
      return Save();
    case SaveChangesAnswer::DontSave:
      return true;
    case SaveChangesAnswer::Cancel:
      break;
  }
  return false;
}

QString SongFileCommands::CaptionPrefix() const {
  return QFile::decodeName(
      QByteArray::fromStdString(m_document.CaptionPrefix(EditorBytes().view())));
}

void SongFileCommands::Remember(const QString& path) {
  m_recent.Add(SystemName(QFileInfo(path).absoluteFilePath()));
}

void SongFileCommands::FillRecentMenu(QMenu& menu) {
  menu.clear();
  if (m_recent.Paths().empty()) {
    menu.addAction(ControlTextFromBytes(res::kNoRecentFiles))->setEnabled(false);
    return;
  }
  for (const std::string& path : m_recent.Paths()) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    QAction* action = menu.addAction(QDir::toNativeSeparators(name));
    connect(action, &QAction::triggered, this, [this, name] { OpenFile(name); });
  }
}
