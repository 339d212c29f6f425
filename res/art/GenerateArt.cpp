// Draws the program's artwork and writes it into the res/ folder given as the only argument:
// icon 128 (a white musical note on a blue gear) as PNG files and one .ico holding all six images,
// and bitmap 137 (a strip of piano keys with their note letters) as a 4-bit BMP.
// Run by hand when the artwork changes (target orvel-artgen); the outputs are committed.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <array>
#include <cstdio>
#include <vector>

namespace {

// The icon is designed on a 256 x 256 canvas and scaled down for the small sizes.
QPainterPath GearPath() {
  constexpr int kTeeth = 10;
  constexpr double kCenter = 128.0;
  constexpr double kOuter = 122.0;
  constexpr double kInner = 100.0;
  QPainterPath gear;
  for (int i = 0; i < kTeeth * 4; ++i) {
    // Each tooth: two points on the outer radius, two on the inner one.
    const double angle = (i - 0.5) * (2.0 * M_PI / (kTeeth * 4));
    const bool outer = (i % 4) == 1 || (i % 4) == 2;
    const double r = outer ? kOuter : kInner;
    const QPointF p(kCenter + r * std::cos(angle), kCenter + r * std::sin(angle));
    if (i == 0) {
      gear.moveTo(p);
    } else {
      gear.lineTo(p);
    }
  }
  gear.closeSubpath();
  return gear;
}

QPainterPath NotePath() {
  // An eighth note: a tilted oval head, a stem rising from its right side, a flag.
  QPainterPath note;
  QPainterPath head;
  head.addEllipse(QPointF(0, 0), 34, 24);
  QTransform tilt;
  tilt.translate(104, 176);
  tilt.rotate(-25);
  note.addPath(tilt.map(head));
  note.addRect(QRectF(126, 56, 14, 122));
  QPainterPath flag;
  flag.moveTo(126, 56);
  flag.cubicTo(150, 66, 192, 88, 180, 142);
  flag.cubicTo(176, 116, 160, 100, 140, 96);
  flag.lineTo(140, 56);
  flag.closeSubpath();
  note.addPath(flag);
  return note.simplified();
}

QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 256.0, size / 256.0);

  QLinearGradient blue(0, 0, 0, 256);
  blue.setColorAt(0.0, QColor(0x4a, 0x90, 0xe2));
  blue.setColorAt(1.0, QColor(0x1c, 0x4f, 0x9c));
  QPainterPath gear = GearPath();
  QPainterPath hub;
  hub.addEllipse(QPointF(128, 128), 84, 84);
  painter.setPen(QPen(QColor(0x10, 0x30, 0x66), size >= 48 ? 6.0 : 10.0));
  painter.setBrush(blue);
  painter.drawPath(gear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2a, 0x66, 0xbb));
  painter.drawPath(hub);

  painter.setBrush(Qt::white);
  painter.setPen(QPen(QColor(0x10, 0x30, 0x66), size >= 48 ? 3.0 : 0.0));
  painter.drawPath(NotePath());
  return image;
}

// The 8-bit images: the same drawing, reduced to a 256-colour palette on a white-free
// transparent background (palette images keep one fully transparent entry).
QImage ToEightBit(const QImage& image) {
  return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdAlphaDither);
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void PutLe16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(QByteArray& out, quint32 value) {
  PutLe16(out, static_cast<int>(value & 0xFFFF));
  PutLe16(out, static_cast<int>(value >> 16));
}

struct IconImage {
  QImage image;
  int bitCount;
};

// An icon directory whose images are PNG streams, which every current reader accepts.
QByteArray IcoFile(const std::vector<IconImage>& images) {
  QByteArray header;
  PutLe16(header, 0);
  PutLe16(header, 1);
  PutLe16(header, static_cast<int>(images.size()));
  std::vector<QByteArray> streams;
  for (const IconImage& entry : images) streams.push_back(PngBytes(entry.image));
  quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].image.width();
    header.append(static_cast<char>(size >= 256 ? 0 : size));
    header.append(static_cast<char>(size >= 256 ? 0 : size));
    header.append('\0');  // colour count: 0 for 256 colours and more
    header.append('\0');
    PutLe16(header, 1);
    PutLe16(header, images[i].bitCount);
    PutLe32(header, static_cast<quint32>(streams[i].size()));
    PutLe32(header, offset);
    offset += static_cast<quint32>(streams[i].size());
  }
  for (const QByteArray& stream : streams) header.append(stream);
  return header;
}

// Bitmap 137: 14 white keys (A to G twice), the black keys between them, each key lettered.
QImage DrawKeyboard() {
  constexpr int kWidth = 252;
  constexpr int kHeight = 49;
  constexpr int kWhiteWidth = kWidth / 14;
  constexpr int kBlackWidth = 12;
  constexpr int kBlackHeight = 29;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font("DejaVu Sans");
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);

  constexpr std::array<char, 7> kWhiteNames{'A', 'B', 'C', 'D', 'E', 'F', 'G'};
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
  for (int key = 0; key < 14; ++key) {
    const int left = key * kWhiteWidth;
    if (key > 0) painter.drawLine(left, 0, left, kHeight - 1);
    const QRect label(left, kHeight - 16, kWhiteWidth, 14);
    painter.drawText(label, Qt::AlignCenter, QString(QChar(kWhiteNames[key % 7])));
  }
  // A black key sits on the line between two white keys unless the lower one is B or E.
  QFont small = font;
  small.setPixelSize(7);
  painter.setFont(small);
  for (int key = 0; key < 13; ++key) {
    const char lower = kWhiteNames[key % 7];
    if (lower == 'B' || lower == 'E') continue;
    const int centre = (key + 1) * kWhiteWidth;
    const QRect body(centre - kBlackWidth / 2, 0, kBlackWidth, kBlackHeight);
    painter.fillRect(body, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(body.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom,
                     QString(QChar(lower)) + QChar('#'));
    painter.setPen(Qt::black);
  }
  return image;
}

// A 4-bit BMP with three palette entries: black, white and the grey that edges of letters take.
QByteArray FourBitBmp(const QImage& image) {
  const std::array<QRgb, 3> palette{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128)};
  const int width = image.width();
  const int height = image.height();
  const int rowBytes = ((width * 4 + 31) / 32) * 4;
  const quint32 pixelOffset = 14 + 40 + 4 * static_cast<quint32>(palette.size());
  const quint32 fileSize = pixelOffset + static_cast<quint32>(rowBytes * height);

  QByteArray out;
  out.append("BM", 2);
  PutLe32(out, fileSize);
  PutLe32(out, 0);
  PutLe32(out, pixelOffset);
  PutLe32(out, 40);
  PutLe32(out, static_cast<quint32>(width));
  PutLe32(out, static_cast<quint32>(height));
  PutLe16(out, 1);
  PutLe16(out, 4);
  PutLe32(out, 0);  // BI_RGB
  PutLe32(out, static_cast<quint32>(rowBytes * height));
  PutLe32(out, 2835);  // 72 dpi
  PutLe32(out, 2835);
  PutLe32(out, palette.size());
  PutLe32(out, palette.size());
  for (QRgb colour : palette) {
    out.append(static_cast<char>(qBlue(colour)));
    out.append(static_cast<char>(qGreen(colour)));
    out.append(static_cast<char>(qRed(colour)));
    out.append('\0');
  }
  for (int y = height - 1; y >= 0; --y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      const int grey = qGray(image.pixel(x, y));
      const int index = grey < 64 ? 0 : grey > 192 ? 1 : 2;
      row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
    }
    out.append(row);
  }
  return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvel-artgen RES_DIR\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QDir res(QString::fromLocal8Bit(argv[1]));
  res.mkpath("icons");

  std::vector<IconImage> icoImages;
  for (int size : {16, 48}) {
    const QImage eight = ToEightBit(DrawIcon(size));
    icoImages.push_back({eight, 8});
    if (!eight.save(res.filePath(QString("icons/orvel-%1-8bit.png").arg(size)), "PNG")) return 1;
  }
  for (int size : {16, 32, 48, 256}) {
    const QImage full = DrawIcon(size);
    icoImages.push_back({full, 32});
    if (!full.save(res.filePath(QString("icons/orvel-%1.png").arg(size)), "PNG")) return 1;
  }
  if (!WriteFile(res.filePath("orvel.ico"), IcoFile(icoImages))) return 1;

  const QByteArray bmp = FourBitBmp(DrawKeyboard());
  if (!WriteFile(res.filePath("keyboard.bmp"), bmp)) return 1;
  // The reader must take the file back at its own size.
  const QImage check(res.filePath("keyboard.bmp"));
  if (check.width() != 252 || check.height() != 49) {
    std::fprintf(stderr, "keyboard.bmp does not read back\n");
    return 1;
  }
  return 0;
}
