#include "app/ui/ResourceImages.h"

#include <QCoreApplication>
#include <QImageReader>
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

// The program's own images in their known format: a reader left to find the format itself loads
// every image plugin (GIF, ICO, JPEG and the libraries behind them) at start-up to ask each.
QPixmap ReadImage(const QString& path, const char* format) {
  QImageReader reader(path, format);
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace

QIcon LoadAppIcon() {
  if (const std::optional<QIcon>& shared = SharedAppIcon()) return *shared;
  QIcon icon;
  for (int size : {16, 32, 48, 256}) {
    const QPixmap pixmap = ReadImage(QStringLiteral(":/res/icons/orvel-%1.png").arg(size), "png");
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  if (QCoreApplication::instance() != nullptr) {
    SharedAppIcon() = icon;
    qAddPostRoutine(DropAppIcon);
  }
  return icon;
}

QPixmap LoadBitmapResource(int id) {
  if (id == res::IDB_KEYBOARD) return ReadImage(QStringLiteral(":/res/keyboard.bmp"), "bmp");
  return {};
}

QPixmap LoadIconResource(int id) {
  if (id == res::IDR_MAINFRAME) return LoadAppIcon().pixmap(kSystemIconSize, kSystemIconSize);
  return {};
}
