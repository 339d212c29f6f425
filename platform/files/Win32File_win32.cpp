#include "platform/files/Win32File.h"

std::string NativePath(LPCSTR name) { return name != nullptr ? name : ""; }
