/*
 * Pixel arithmetic for dialogs: BaseUnitsOf measures a font, and MapDialogRect scales template
 * rectangles by the result through MulDiv.
 */
#include "app/ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

#include <cstdint>
#include <cstdlib>

int MulDiv(int a, int b, int c) {
  // A zero divisor yields -1, which a caller cannot tell from a genuine -1.
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  // Rounding works on magnitudes, so signs mirror: 5 * 7 / 4 gives (35 + 2) / 4 = 9, and -5 gives
  // -9.
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int total = metrics.horizontalAdvance(kLetters);
  // A total of 390 gives 15 per letter pair, then (15 + 1) / 2 = 8.
  return {(total / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units) {
  return {MulDiv(dialogUnits.x(), units.x, 4), MulDiv(dialogUnits.y(), units.y, 8),
          MulDiv(dialogUnits.width(), units.x, 4), MulDiv(dialogUnits.height(), units.y, 8)};
}

int PointsToPixels(int points) { return MulDiv(points, 96, 72); }

QPoint MinimizedIconOrigin(QSize client, QSize icon) {
  // A 16-pixel client with a 32-pixel icon gives -15 / 2 = -7, not -8.
  return {(client.width() - icon.width() + 1) / 2, (client.height() - icon.height() + 1) / 2};
}
