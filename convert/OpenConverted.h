#pragma once
// Opening a file in the window: a song written for another player is offered converted. The
// question itself is the window's; what is asked, and what the editor then gets, is decided here.
#include <functional>
#include <string>
#include <string_view>

#include "convert/Convert.h"

enum class OpenAnswer { Convert, AsIs, Cancel };

struct OpenedSong {
  bool open = false;  // false: the user cancelled, the editor keeps its text
  std::string text;   // what goes into the editor (code page 932 bytes)
  Dialect convertedFrom = Dialect::Ours;
  ConversionReport report;  // what the conversion could not carry over, at its source places
};

// The file's bytes as they are opened; ask is called only when they look like another dialect.
OpenedSong OpenSongBytes(std::string_view bytes, const std::function<OpenAnswer(Dialect)>& ask);
