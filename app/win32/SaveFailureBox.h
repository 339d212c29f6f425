#pragma once
// The question closing asks when the song or the settings could not be saved: close anyway, or
// go back to the window with the song still in the editor.
#include <vector>

#include "app/core/DialogCore.h"

// Shows the files, each with the system's reason, and waits for the answer. True: close anyway.
// "Go back" is the default and Escape's answer, so a stray key never throws the song away.
bool AskCloseWithoutSaving(HWND owner, const std::vector<SaveFailure>& failures);
