#include "app/ui/ResourceImages.h"

#include <QString>

#include "res/Resource.h"

namespace {
constexpr int kSystemIconSize = 32;
}

QIcon LoadAppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/res/icons/orvel-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QPixmap LoadBitmapResource(int id) {
  if (id == res::IDB_KEYBOARD) return QPixmap(QStringLiteral(":/res/keyboard.bmp"));
  return {};
}

QPixmap LoadIconResource(int id) {
  if (id == res::IDR_MAINFRAME) return LoadAppIcon().pixmap(kSystemIconSize, kSystemIconSize);
  return {};
}
