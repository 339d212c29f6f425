#pragma once
// The question opening a file asks when the file looks like a song for another player:
// 変換する (convert) / そのまま開く (open as it is) / キャンセル.
#include "convert/OpenConverted.h"

class QWidget;

// "Convert" is the default; Escape cancels, so the editor keeps its song.
OpenAnswer AskConvertOnOpen(QWidget* parent, Dialect dialect);
