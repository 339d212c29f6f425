#pragma once
// What the dialog's start-up and shutdown ask of the window that shows it. The sequence itself is
// the core's (DialogCore::OnInitDialog, DialogCore::DestroyWindow); the Qt window and the native
// Windows one only do these steps in their own way, and the core's tests record them.
#include <vector>

#include "app/core/DialogCore.h"

class DialogWindow {
 public:
  virtual ~DialogWindow() = default;

  // The system menu with the About command, then the window's big and small icons.
  virtual void BuildSystemMenu() = 0;
  virtual void SetIcons() = 0;
  // The 100 ms window timer.
  virtual void StartWindowTimer() = 0;
  virtual void KillWindowTimer() = 0;
  // The sound device bound to the window (DialogCore::InitSoundDevice with its handle); false
  // when it could not be opened.
  virtual bool OpenSoundDevice() = 0;
  // The sound device's failure message, returning once it is dismissed.
  virtual void ShowDeviceFailure() = 0;

  // The text exchange: the controls' texts, nothing for a control left as it was shown
  // (ControlTextExchange), and the core's texts shown in the controls.
  virtual ControlTexts TakeTexts() = 0;
  virtual void ShowTexts() = 0;

  // Closing's questions, in the order they are asked. Unsaved changes to the open file: false
  // when the user cancels. The song file changed on disk since this copy read or wrote it. The
  // files that could not be saved: true to close anyway, false to go back to the window.
  virtual bool AskAtClose() = 0;
  virtual DialogCore::ChangedSongAnswer AskChangedSong() = 0;
  virtual bool AskCloseWithoutSaving(const std::vector<SaveFailure>& failures) = 0;

  // The window's own part once start-up completed (the document, the user's config, the focus),
  // and once closing is certain, before the clocks stop (what it runs of its own is ended).
  virtual void Started() = 0;
  virtual void Closing() = 0;
  // The window itself goes, the last step of closing.
  virtual void Destroyed() = 0;
};
