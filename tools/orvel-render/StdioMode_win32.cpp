#include "tools/orvel-render/StdioMode.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

// The C runtime's streams start in text mode, which would turn each "\n" of a trace into CR LF
// and drop the CRs of a song read from standard input.
void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}
