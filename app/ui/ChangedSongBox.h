#pragma once
// The question closing asks before it replaces a song file that someone else (another copy of
// the program in the same folder, say) changed since this window read or wrote it.
#include "app/core/DialogCore.h"

class QWidget;

// The box, and the answer for the core: 上書き, 保存しない, or 戻る (the default and Escape's
// answer, after which the window is as it was).
DialogCore::ChangedSongAnswer AskChangedSongBox(QWidget* parent);
