#pragma once
// The file commands on the song as a document, for both windows: open (a song for another player
// offered converted), save to the open file, save as, a new song, the recent files, and the
// question closing asks about unsaved changes. The window gives the editor's text and asks the
// user; what is asked when, and what the files, the editor and the recent list then hold, is
// decided here. Paths are the system's own file names.
#include <optional>
#include <string>
#include <string_view>

#include "app/core/ByteString.h"
#include "app/core/SongDocument.h"
#include "app/core/UserConfig.h"
#include "convert/ConversionNote.h"
#include "convert/OpenConverted.h"

// The answers to closing with unsaved changes to an open file.
enum class SaveChangesAnswer { Save, DontSave, Cancel };

// A name chosen in a save dialog, and whether the song file filter was chosen with it.
struct ChosenSaveName {
  std::string path;
  bool songFilter = true;
};

enum class FileFailure { open, save };

// What the commands need of the window: its editor and its questions.
class DocumentWindow {
 public:
  virtual ~DocumentWindow() = default;
  virtual ByteString EditorText() const = 0;
  // The editor's whole text replaced as one edit that its undo takes back.
  virtual void ReplaceEditorText(const ByteString& text) = 0;
  virtual std::optional<std::string> AskOpenName() = 0;
  virtual std::optional<ChosenSaveName> AskSaveName() = 0;
  // Whether the editor's unsaved text may go: for another file, or (forNew) for an empty song.
  virtual bool AskDiscardChanges(bool forNew) = 0;
  // fileName: the open file's last part.
  virtual SaveChangesAnswer AskSaveChanges(const std::string& fileName) = 0;
  virtual OpenAnswer AskConvert(Dialect dialect) = 0;
  // path as the command was given it.
  virtual void Failed(FileFailure what, const std::string& path) = 0;
  // The open file or the unchanged text changed: the caption may have to.
  virtual void DocumentChanged() {}
  // A file was opened; Report() is what its conversion left out.
  virtual void Opened() {}
};

class DocumentCommands {
 public:
  explicit DocumentCommands(DocumentWindow& window) : m_window(window) {}

  // Start-up has put its text into the editor: that text is the unchanged state.
  void Started();
  bool Open();
  // The named file into the editor (asking first when the editor's changes would be lost);
  // false when it was not opened.
  bool OpenFile(const std::string& path);
  // To the open file; Save As when none is open. False when nothing was saved.
  bool Save();
  bool SaveAs();
  // Whether the editor may be emptied for a new song (asks when changes would be lost); the
  // caller then empties the editor and calls Emptied.
  bool MayStartNew();
  void Emptied();
  // Closing: true when it may go on (nothing to ask, saved, or not to be saved).
  bool AskAtClose();

  std::string CaptionPrefix() const;
  const SongDocument& Document() const { return m_document; }
  const RecentFiles& Recent() const { return m_recent; }
  const ConversionReport& Report() const { return m_report; }
  // The last part of the file the report is about.
  const std::string& SourceOfReport() const { return m_reportSource; }

 private:
  bool WriteTo(const std::string& path);
  void Remember(const std::string& path);

  DocumentWindow& m_window;
  SongDocument m_document;
  RecentFiles m_recent;
  ConversionReport m_report;
  std::string m_reportSource;
};

// path made absolute against the current folder, "." and ".." parts taken out.
std::string AbsoluteFileName(const std::string& path);
// The last part of a path.
std::string FileNamePart(const std::string& path);
// Whether a file name is a song file's: its suffix is ".mml", in any letter case (a drop takes
// only these).
bool IsSongFileName(std::string_view path);
