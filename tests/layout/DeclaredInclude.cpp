// Compiled against the checker, which links the sound device: the same header is found.
#include "app/check/SongCheck.h"
#include "platform/dsound/DirectSound.h"
