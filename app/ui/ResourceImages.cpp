#include "app/ui/ResourceImages.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <future>
#include <optional>
#include <vector>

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

// The program's own images in their known format: a reader left to find the format itself loads
// every image plugin (GIF, ICO, JPEG and the libraries behind them) at start-up to ask each.
QImage ReadImage(const QString& path, const char* format) {
  QImageReader reader(path, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

std::vector<QImage> ReadAppIconSizes() {
  std::vector<QImage> sizes;
  for (int size : {16, 32, 48, 256})
    sizes.push_back(ReadImage(QStringLiteral(":/res/icons/orvel-%1.png").arg(size), "png"));
  return sizes;
}

// The sizes being read on a thread of their own (PrepareAppIcon), until LoadAppIcon takes them.
std::optional<std::future<std::vector<QImage>>>& PendingAppIcon() {
  static std::optional<std::future<std::vector<QImage>>> pending;
  return pending;
}

void DropAppIcon() {
  SharedAppIcon().reset();
  PendingAppIcon().reset();  // waits for a reading still under way
}

void DropWithTheApplication() {
  static bool added = false;
  if (!added) qAddPostRoutine(DropAppIcon);
  added = true;
}

}  // namespace

void PrepareAppIcon() {
  if (SharedAppIcon() || PendingAppIcon() || QCoreApplication::instance() == nullptr) return;
  PendingAppIcon() = std::async(std::launch::async, ReadAppIconSizes);
  DropWithTheApplication();
}

QIcon LoadAppIcon() {
  if (const std::optional<QIcon>& shared = SharedAppIcon()) return *shared;
  std::vector<QImage> sizes;
  if (std::optional<std::future<std::vector<QImage>>>& pending = PendingAppIcon()) {
    sizes = pending->get();
    pending.reset();
  } else {
    sizes = ReadAppIconSizes();
  }
  QIcon icon;
  for (const QImage& size : sizes) {
    if (!size.isNull()) icon.addPixmap(QPixmap::fromImage(size));
  }
  if (QCoreApplication::instance() != nullptr) {
    SharedAppIcon() = icon;
    DropWithTheApplication();
  }
  return icon;
}

QPixmap LoadBitmapResource(int id) {
  if (id == res::IDB_KEYBOARD)
    return QPixmap::fromImage(ReadImage(QStringLiteral(":/res/keyboard.bmp"), "bmp"));
  return {};
}

QPixmap LoadIconResource(int id) {
  if (id == res::IDR_MAINFRAME) return LoadAppIcon().pixmap(kSystemIconSize, kSystemIconSize);
  return {};
}
