/*
 * Draws the game's icons with QPainter in a 32-unit square scaled to the asked size, and reads PNG
 * files with libpng's simplified API. GameIcon first tries a file under icons/ beside the program,
 * and draws the icon only when that file is absent or unreadable. It relies on ReadPngFile
 * returning a null image on every failure. Draw matches the fixed names first and then the skin
 * schemes. An unknown name draws nothing and leaves a transparent image. LockIcon is painted
 * directly at 16 pixels.
 */
#include "Icons.h"

#include <png.h>

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "Skins.h"

namespace tw {
namespace {

// The outline pen of every drawing, unless a branch of Draw sets its own; the ribbon's cells use
// it at width 1.
const QColor kInk(30, 58, 112);

// A skin button's icon colour; null when the name is no skin button's.
const TSkinChoice* SkinChoice(const QString& name) {
  // Draw tries this only after every fixed name, so a scheme named like a fixed icon would get the
  // fixed drawing.
  for (const TSkinChoice& c : SkinChoices()) {
    if (c.Scheme == name) return &c;
  }
  return nullptr;
}

// A vertical gloss over r: half again lighter at the top, the base colour in the middle, darker at
// the bottom. The gradient is in logical units, so it scales with the painter like the shapes do.
QBrush Glossy(const QColor& base, const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, base.lighter(150));
  g.setColorAt(0.5, base);
  g.setColorAt(1, base.darker(130));
  return g;
}

// An outer rounded square, an inner square inset a sixth on each side, and one diagonal. For r =
// (4,4,24,24) the inset is 4, so the inner square spans 8 to 24. The pen is whatever the caller
// set.
void Crate(QPainter& p, const QRectF& r) {
  p.setBrush(Glossy(QColor(190, 132, 66), r));
  p.drawRoundedRect(r, 2, 2);
  p.setBrush(Glossy(QColor(214, 160, 92), r));
  const QRectF inner = r.adjusted(r.width() / 6, r.height() / 6, -r.width() / 6, -r.height() / 6);
  p.drawRect(inner);
  p.drawLine(inner.topLeft(), inner.bottomRight());
}

// Every coordinate is in a 32 by 32 box that DrawGameIcon scales. The pen is set first so each
// shape gets the kInk outline unless a branch changes it.
void Draw(QPainter& p, const QString& name) {
  p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (name == "open") {
    // The folder's back is drawn as a path with a tab, then the front flap is drawn over it.
    p.setBrush(Glossy(QColor(240, 196, 84), QRectF(3, 8, 26, 19)));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(14, 11);
    back.lineTo(27, 11);
    back.lineTo(27, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(Glossy(QColor(252, 220, 120), QRectF(6, 14, 24, 12)));
    p.drawPolygon(QPolygonF({QPointF(7, 14), QPointF(30, 14), QPointF(26, 26), QPointF(3, 26)}));
  } else if (name == "save") {
    p.setBrush(Glossy(QColor(64, 108, 196), QRectF(4, 4, 24, 24)));
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
    p.setBrush(QColor(244, 246, 252));
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(QColor(220, 226, 240));
    p.drawRect(QRectF(8, 17, 16, 11));
    p.drawLine(QPointF(18, 6), QPointF(18, 11));
  } else if (name == "refresh") {
    p.setPen(QPen(QColor(30, 130, 60), 4, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree: it starts at 70 degrees and sweeps 280. This
    // leaves a gap at the upper right, where the arrowhead below sits.
    p.drawArc(QRectF(6, 6, 20, 20), 70 * 16, 280 * 16);
    p.setPen(QPen(QColor(20, 90, 40), 1.2));
    p.setBrush(QColor(40, 160, 70));
    p.drawPolygon(QPolygonF({QPointF(17, 1), QPointF(26, 7), QPointF(16, 12)}));
  } else if (name == "close") {
    p.setBrush(Glossy(QColor(214, 64, 52), QRectF(4, 4, 24, 24)));
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
  } else if (name == "help") {
    p.setBrush(Glossy(QColor(72, 124, 214), QRectF(3, 3, 26, 26)));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath q;
    q.moveTo(12, 12.5);
    q.cubicTo(12, 7, 21, 7, 20.5, 12.5);
    q.cubicTo(20, 16, 16, 15.5, 16, 19.5);
    // The brush is cleared before the question mark's open curve, or the path would be filled.
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    // The dot is drawn without a pen, so it stays a plain 2-unit disc.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 24), 2, 2);
  } else if (name == "link") {
    p.setBrush(Glossy(QColor(86, 160, 228), QRectF(4, 4, 24, 24)));
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(11, 4, 10, 24));
    p.drawLine(QPointF(4, 16), QPointF(28, 16));
    p.drawLine(QPointF(6.5, 10), QPointF(25.5, 10));
    p.drawLine(QPointF(6.5, 22), QPointF(25.5, 22));
  } else if (name == "ribbon") {
    p.setBrush(QColor(244, 248, 255));
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 2, 2);
    p.setBrush(Glossy(QColor(110, 156, 220), QRectF(3, 5, 26, 8)));
    p.drawRoundedRect(QRectF(3, 5, 26, 8), 2, 2);
    p.setPen(QPen(kInk, 1));
    // Three cells at x 7, 13 and 19, each 4 wide with 2-unit gaps.
    for (int x : {7, 13, 19}) p.drawRect(QRectF(x, 16, 4, 6));
  } else if (name == "window") {
    Crate(p, QRectF(4, 4, 24, 24));
  } else if (name == "award") {
    // A gold medal on a blue ribbon, with a crate on it.
    p.setBrush(Glossy(QColor(60, 100, 200), QRectF(8, 0, 16, 14)));
    // The two ribbon tails meet at the bottom between x 13 and 19, where the medal drawn next
    // covers them.
    p.drawPolygon(QPolygonF({QPointF(9, 0), QPointF(15, 0), QPointF(19, 13), QPointF(13, 13)}));
    p.drawPolygon(QPolygonF({QPointF(17, 0), QPointF(23, 0), QPointF(19, 13), QPointF(13, 13)}));
    // The gradient centre is offset up and left of the medal's centre (16,20), to place the
    // highlight. The radius of 10.5 reaches y 30.5, inside the box.
    QRadialGradient gold(QPointF(14, 16), 14);
    gold.setColorAt(0, QColor(255, 240, 150));
    gold.setColorAt(0.7, QColor(230, 180, 40));
    gold.setColorAt(1, QColor(180, 120, 20));
    p.setBrush(gold);
    p.setPen(QPen(QColor(140, 90, 10), 1.4));
    p.drawEllipse(QPointF(16, 20), 10.5, 10.5);
    p.setPen(QPen(QColor(110, 70, 20), 1));
    // The crate sits inside the medal, with a thinner, darker pen set just before.
    Crate(p, QRectF(11, 15, 10, 10));
  } else if (const TSkinChoice* skin = SkinChoice(name)) {
    // A little window in the skin's colour.
    const QColor c = skin->Icon;
    p.setBrush(QColor(250, 250, 252));
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
    p.setBrush(Glossy(c, QRectF(3, 5, 26, 9)));
    p.drawRoundedRect(QRectF(3, 5, 26, 9), 3, 3);
    p.setBrush(c.lighter(130));
    p.setPen(QPen(c.darker(150), 1));
    p.drawRect(QRectF(6, 17, 9, 7));
    p.drawRect(QRectF(17, 17, 9, 7));
  }
}

}  // namespace

// The nine fixed names, then each skin scheme in the order SkinChoices gives them.
QStringList GameIconNames() {
  QStringList names = {"open", "save",   "refresh", "close", "help",
                       "link", "window", "ribbon",  "award"};
  for (const TSkinChoice& c : SkinChoices()) names.append(c.Scheme);
  return names;
}

QImage DrawGameIcon(const QString& Name, int Size) {
  // The transparent fill keeps any area Draw leaves unpainted clear.
  QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The 32-unit drawing fills Size pixels. At Size 16 the factor is 0.5, so the 1.6 pen becomes
  // 0.8 pixels.
  p.scale(Size / 32.0, Size / 32.0);
  Draw(p, Name);
  return image;
}

QImage ReadPngFile(const std::string& Path) {
  // The simplified API needs a zeroed png_image with its version set before reading.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, Path.c_str())) return {};
  // The size is checked from the header before any pixel memory is allocated. A width of 1025 is
  // refused.
  if (png.width == 0 || png.height == 0 || png.width > kMaxIconSide || png.height > kMaxIconSide) {
    png_image_free(&png);
    return {};
  }
  // QImage's ARGB32 is one 0xAARRGGBB word per pixel: B, G, R, A in memory on this byte order.
  png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
  // libpng writes rows straight into the QImage, using its own bytes-per-line as the row stride so
  // row padding is respected.
  if (image.isNull() || !png_image_finish_read(&png, nullptr, image.bits(),
                                               png_int_32(image.bytesPerLine()), nullptr)) {
    png_image_free(&png);
    return {};
  }
  return image;
}

QIcon GameIcon(const std::string& AppDir, const QString& Name, int Size) {
  // Plain concatenation, so AppDir must already end in a separator.
  const QString base = QString::fromLocal8Bit(AppDir) + "icons/" + Name;
  // A Size of 16 or less reads NAME_16.png; anything larger reads the 32-pixel file. At 24, for
  // example, QIcon scales that file down.
  const QString file = Size <= 16 ? base + "_16.png" : base + ".png";
  if (QFileInfo(file).isFile()) {  // a pipe at the name would block the reader
    // Read with libpng: Qt's reader loads every image plugin first, milliseconds at start-up.
    const QImage image = ReadPngFile(file.toLocal8Bit().toStdString());
    // A damaged or oversized file gives a null image and falls through to the drawing.
    if (!image.isNull()) return QIcon(QPixmap::fromImage(image));
  }
  return QIcon(QPixmap::fromImage(DrawGameIcon(Name, Size)));
}

QIcon LockIcon() {
  // Written as 0xRRGGBB; QColor built from a QRgb ignores alpha, so all three are opaque.
  constexpr QRgb kShackle = 0x6e7482, kBody = 0xd9a520, kEdge = 0x8a6410;
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(kShackle), 2));
  p.setBrush(Qt::NoBrush);
  // The top half of an ellipse forms the shackle. Its legs run to y 8, under the body drawn next
  // from y 7.5.
  p.drawArc(QRectF(4, 1.5, 8, 9), 0, 180 * 16);
  p.drawLine(QPointF(4, 6), QPointF(4, 8));
  p.drawLine(QPointF(12, 6), QPointF(12, 8));
  p.setPen(QPen(QColor(kEdge), 1));
  p.setBrush(QColor(kBody));
  p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace tw
