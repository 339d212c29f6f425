#include "app/ui/ResourceImages.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

#include "res/Resource.h"

namespace {

constexpr int kSystemIconSize = 32;

// Decoding the four sizes is a good part of the start-up's own time and the window, the
// application and the About box all show the same icon, so it is decoded once and shared. The
// copy goes with the application object, before Qt's image handling does.
std::optional<QIcon>& SharedAppIcon() {
  static std::optional<QIcon> icon;
  return icon;
}

void DropAppIcon() { SharedAppIcon().reset(); }

}  // namespace

QIcon LoadAppIcon() {
  if (const std::optional<QIcon>& shared = SharedAppIcon()) return *shared;
  QIcon icon;
  for (int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/res/icons/orvel-%1.png").arg(size), QSize(size, size));
  }
  if (QCoreApplication::instance() != nullptr) {
    SharedAppIcon() = icon;
    qAddPostRoutine(DropAppIcon);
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
