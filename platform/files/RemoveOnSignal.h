#pragma once
// Files the process removes when it is ended by SIGINT, SIGTERM or SIGHUP: the temporary file of
// a replacement that is still being written (a render can be hundreds of megabytes), so that
// Ctrl+C, a logout or a kill leaves nothing hidden behind. The handler only unlinks paths built
// beforehand, then lets the signal end the process as it would have (its exit status tells the
// signal). A signal that was ignored or had a handler of someone else's before the first file was
// armed is left alone. POSIX only.
#include <string>

// Arms path for removal; the returned token disarms it. -1 when every place is taken (the file
// is then not removed on a signal) or the path is too long to keep.
int ArmRemovalOnSignal(const std::string& path);
// The file is the caller's again (renamed into place or removed). -1 does nothing.
void DisarmRemovalOnSignal(int token);
