#pragma once
// What the window asks the user for its file commands: a file's name, and whether an edited song
// may go. The program asks through the system's file dialogs and message boxes; tests answer
// without any box.
#include <optional>
#include <string>

#include "app/core/DocumentCommands.h"
#include "platform/win32/WinTypes.h"

class WindowQuestions {
 public:
  virtual ~WindowQuestions() = default;
  // Nothing when the user cancels. Names are narrow, in the system's code page.
  virtual std::optional<std::string> OpenName(HWND owner) = 0;
  virtual std::optional<ChosenSaveName> SaveName(HWND owner) = 0;
  // True when the editor's unsaved text may go: for another file, or (forNew) an empty song.
  virtual bool DiscardChanges(HWND owner, bool forNew) = 0;
  virtual SaveChangesAnswer AskSaveChanges(HWND owner, const std::string& fileName) = 0;
  virtual OpenAnswer AskConvert(HWND owner, Dialect dialect) = 0;
  // Tells the user that a file could not be opened or saved.
  virtual void Failed(HWND owner, const std::wstring& message) = 0;
};

class SystemWindowQuestions : public WindowQuestions {
 public:
  std::optional<std::string> OpenName(HWND owner) override;
  std::optional<ChosenSaveName> SaveName(HWND owner) override;
  bool DiscardChanges(HWND owner, bool forNew) override;
  SaveChangesAnswer AskSaveChanges(HWND owner, const std::string& fileName) override;
  OpenAnswer AskConvert(HWND owner, Dialect dialect) override;
  void Failed(HWND owner, const std::wstring& message) override;
};

// A narrow name in the system's code page, shown.
std::wstring WideFileName(const std::string& name);
// text with "%1" replaced by value.
std::wstring WithArgument(std::wstring text, const std::wstring& value);
