#pragma once
// Dialog units to pixels, as the Windows dialog manager converts them: the base units come from
// the dialog font's average character width and its height.
#include <QFont>
#include <QRect>

struct DialogBaseUnits {
  int x = 0;  // average character width in pixels
  int y = 0;  // character height in pixels
};

// a * b / c rounded to the nearest integer, halves away from zero (the Windows MulDiv).
int MulDiv(int a, int b, int c);

// Average width of the 52 letters A-Z a-z, rounded as Windows does, and the font's height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// x and width scale by baseX / 4, y and height by baseY / 8.
QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units);

// Points to pixels at the 96 dots per inch a dialog font is laid out for.
int PointsToPixels(int points);

// Where the minimised window draws its icon: centred, with truncating signed division.
QPoint MinimizedIconOrigin(QSize client, QSize icon);
