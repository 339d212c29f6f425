#pragma once
// What the window asks the user when it opens or saves a song file: the file's name, and whether
// an edited song may be dropped. The window's own asks through Qt's dialogs; tests answer
// without any dialog.
#include <QString>

#include <optional>

#include "app/core/DocumentCommands.h"
#include "app/core/ExportChoice.h"

class QWidget;

// The name typed or chosen in a save dialog, and the filter that was chosen with it.
struct PickedSaveName {
  QString path;
  bool songFilter = true;  // the song file filter ("*.mml") rather than every file
};

// The audio file an export goes to, and the file type the user chose in the dialog (an index
// into kExportSuffixes), which gives a name without a suffix its suffix.
struct ExportTarget {
  QString path;
  int filter = 0;
};

class SongFilePicker {
 public:
  virtual ~SongFilePicker() = default;
  // Nothing when the user cancels.
  virtual std::optional<QString> OpenName(QWidget* parent) = 0;
  virtual std::optional<PickedSaveName> SaveName(QWidget* parent) = 0;
  // The export's options, asked before its file; last is what was chosen the time before.
  virtual std::optional<ExportChoice> ExportOptions(QWidget* parent, const ExportChoice& last) = 0;
  // The audio file to export to; its extension chooses WAV, FLAC or Ogg.
  virtual std::optional<ExportTarget> ExportName(QWidget* parent) = 0;
  // True when the editor's unsaved text may be replaced.
  virtual bool DiscardChanges(QWidget* parent) = 0;
  // True when the editor's unsaved text may be dropped for a new, empty song.
  virtual bool DiscardChangesForNew(QWidget* parent) { return DiscardChanges(parent); }
  // Closing with changes to the open file fileName: save them, drop them, or stay.
  virtual SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& fileName) = 0;
  // Tells the user that a file could not be opened or saved.
  virtual void Failed(QWidget* parent, const QString& message) = 0;
};

class DialogSongFilePicker : public SongFilePicker {
 public:
  std::optional<QString> OpenName(QWidget* parent) override;
  std::optional<PickedSaveName> SaveName(QWidget* parent) override;
  std::optional<ExportChoice> ExportOptions(QWidget* parent, const ExportChoice& last) override;
  std::optional<ExportTarget> ExportName(QWidget* parent) override;
  bool DiscardChanges(QWidget* parent) override;
  bool DiscardChangesForNew(QWidget* parent) override;
  SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& fileName) override;
  void Failed(QWidget* parent, const QString& message) override;
};

// The caption of the window's message boxes: the window's own, without the file's name, its
// changed mark or the checker's warning count.
QString MessageBoxCaption();
