#pragma once
// What the window asks the user when it opens or saves a song file: the file's name, and whether
// an edited song may be dropped. The window's own asks through Qt's dialogs; tests answer
// without any dialog.
#include <QString>

#include <optional>

#include "app/core/ExportChoice.h"

class QWidget;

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
  virtual std::optional<QString> SaveName(QWidget* parent) = 0;
  // The export's options, asked before its file; last is what was chosen the time before.
  virtual std::optional<ExportChoice> ExportOptions(QWidget* parent, const ExportChoice& last) = 0;
  // The audio file to export to; its extension chooses WAV, FLAC or Ogg.
  virtual std::optional<ExportTarget> ExportName(QWidget* parent) = 0;
  // True when the editor's unsaved text may be replaced.
  virtual bool DiscardChanges(QWidget* parent) = 0;
  // Tells the user that a file could not be opened or saved.
  virtual void Failed(QWidget* parent, const QString& message) = 0;
};

class DialogSongFilePicker : public SongFilePicker {
 public:
  std::optional<QString> OpenName(QWidget* parent) override;
  std::optional<QString> SaveName(QWidget* parent) override;
  std::optional<ExportChoice> ExportOptions(QWidget* parent, const ExportChoice& last) override;
  std::optional<ExportTarget> ExportName(QWidget* parent) override;
  bool DiscardChanges(QWidget* parent) override;
  void Failed(QWidget* parent, const QString& message) override;
};
