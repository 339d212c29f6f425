#include "tools/orvel-render/StdioMode.h"

// POSIX streams translate nothing.
void UseBinaryStdio() {}
