#pragma once
// Icon 128 and bitmap 137, compiled into the program as Qt resources.
#include <QIcon>
#include <QPixmap>

// All sizes of the application icon, decoded once while the application object lives.
QIcon LoadAppIcon();
// Starts decoding them on a thread of their own, for a program with other work to do before it
// first shows the icon; LoadAppIcon then waits for them. The application object must exist.
void PrepareAppIcon();
// A bitmap resource at its own size; a null pixmap when the program has no such bitmap.
QPixmap LoadBitmapResource(int id);
// The icon at the size an SS_ICON static shows it (the system icon size, 32 x 32).
QPixmap LoadIconResource(int id);
