#include "app/core/DocumentCommands.h"

#include "app/core/SongFile.h"
#include "platform/files/ReplaceFile.h"

void DocumentCommands::Started() {
  m_document.Start(m_window.EditorText().view());
  m_recent.Load();
  m_window.DocumentChanged();
}

bool DocumentCommands::Open() {
  const std::optional<std::string> name = m_window.AskOpenName();
  return name && OpenFile(*name);
}

bool DocumentCommands::OpenFile(const std::string& path) {
  if (m_document.WouldLose(m_window.EditorText().view()) && !m_window.AskDiscardChanges(false))
    return false;
  ByteString bytes;
  if (ReadSongFile(path.c_str(), bytes) != SongFileRead::Loaded) {
    m_window.Failed(FileFailure::open, path);
    return false;
  }
  // A song for another player is offered converted; Cancel keeps the editor as it is.
  OpenedSong opened =
      OpenSongBytes(bytes.view(), [this](Dialect dialect) { return m_window.AskConvert(dialect); });
  if (!opened.open) return false;
  const ByteString text(opened.text);
  if (m_window.EditorText().view() != text.view()) m_window.ReplaceEditorText(text);
  if (opened.convertedFrom != Dialect::Ours) {
    m_document.Converted();
  } else {
    // What the editor holds now: its line breaks may differ from the file's.
    m_document.Opened(AbsoluteFileName(path), m_window.EditorText().view());
  }
  Remember(path);
  m_report = std::move(opened.report);
  m_reportSource = FileNamePart(path);
  m_window.DocumentChanged();
  m_window.Opened();
  return true;
}

bool DocumentCommands::Save() {
  if (!m_document.Named()) return SaveAs();
  return WriteTo(m_document.Path());
}

bool DocumentCommands::SaveAs() {
  const std::optional<ChosenSaveName> chosen = m_window.AskSaveName();
  if (!chosen) return false;
  return WriteTo(WithSongSuffix(chosen->path, chosen->songFilter));
}

bool DocumentCommands::WriteTo(const std::string& path) {
  const ByteString bytes = m_window.EditorText();
  if (!ReplaceFileWhole(path, bytes.view())) {
    m_window.Failed(FileFailure::save, path);
    return false;
  }
  m_document.Saved(AbsoluteFileName(path), bytes.view());
  Remember(path);
  m_window.DocumentChanged();
  return true;
}

bool DocumentCommands::MayStartNew() {
  return !m_document.WouldLose(m_window.EditorText().view()) || m_window.AskDiscardChanges(true);
}

void DocumentCommands::Emptied() {
  m_document.Emptied();
  m_window.DocumentChanged();
}

bool DocumentCommands::AskAtClose() {
  if (!m_document.AsksAtClose(m_window.EditorText().view())) return true;
  switch (m_window.AskSaveChanges(FileNamePart(m_document.Path()))) {
    case SaveChangesAnswer::Save:
      return Save();
    case SaveChangesAnswer::DontSave:
      return true;
    case SaveChangesAnswer::Cancel:
      break;
  }
  return false;
}

std::string DocumentCommands::CaptionPrefix() const {
  return m_document.CaptionPrefix(m_window.EditorText().view());
}

void DocumentCommands::Remember(const std::string& path) { m_recent.Add(AbsoluteFileName(path)); }

bool IsSongFileName(std::string_view path) {
  constexpr std::string_view kSuffix = ".mml";
  if (path.size() <= kSuffix.size()) return false;
  const std::string_view suffix = path.substr(path.size() - kSuffix.size());
  for (std::size_t i = 0; i < kSuffix.size(); ++i) {
    const char c = suffix[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kSuffix[i]) return false;
  }
  return true;
}
