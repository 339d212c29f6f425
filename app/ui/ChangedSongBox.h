#pragma once
// The question closing asks before it replaces a song file that someone else (another copy of
// the program in the same folder, say) changed since this window read or wrote it.
class DialogCore;
class QWidget;

// Asks only when the core finds the file changed, and hands the answer to the core. True when
// closing goes on (上書き, 保存しない); false for 戻る, the default and Escape's answer, after
// which the window is as it was.
bool AskBeforeReplacingChangedSong(QWidget* parent, DialogCore& core);
