#pragma once
// On Windows the program's interfaces are written in the system's own types, from its headers.
// Nothing of min/max as macros: the standard library's are used.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// GUID_NULL, as the sound manager fills the buffer description.
#include <cguid.h>
