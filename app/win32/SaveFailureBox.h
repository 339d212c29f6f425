#pragma once
// The questions closing asks: when the song or the settings could not be saved (close anyway, or
// go back to the window with the song still in the editor), and before it replaces a song file
// that someone else changed since the window read or wrote it.
#include <vector>

#include <string>

#include "app/core/DialogCore.h"
#include "app/core/DocumentCommands.h"

// Shows the files, each with the system's reason, and waits for the answer. True: close anyway.
// "Go back" is the default and Escape's answer, so a stray key never throws the song away.
bool AskCloseWithoutSaving(HWND owner, const std::vector<SaveFailure>& failures);

// The question when the core finds the song file changed: 上書き, 保存しない, or 戻る (the default
// and Escape's answer).
DialogCore::ChangedSongAnswer AskChangedSongBox(HWND owner);

// Closing with unsaved changes to the open file fileName: 保存 / 保存しない / キャンセル, the last
// the default and Escape's answer.
SaveChangesAnswer AskSaveChangesBox(HWND owner, const std::wstring& fileName);
// Opening a song written for another player: 変換する / そのまま開く / キャンセル.
OpenAnswer AskConvertBox(HWND owner, const std::wstring& dialectName);
