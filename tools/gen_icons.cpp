// Draws the icons into icons/ of the given folder: NAME.png at 32 pixels and NAME_16.png at
// 16, and the award picture award.png at 96.
//   tw_gen_icons DATA_DIR
// Draws the launcher's icon, the crate of the window's icon, at the sizes a desktop asks for:
//   tw_gen_icons --desktop DIR APP_ID   (DIR/NxN/apps/APP_ID.png for N = 48, 64, 128, 256)
// Compares two pictures pixel by pixel: Qt's raster engine may round an anti-aliased edge
// differently on another processor, so the committed icons are compared within a tolerance.
//   tw_gen_icons --compare A.png B.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Icons.h"

namespace {
constexpr int kTolerance = 2;  // per channel, out of 255; seen here: 1
}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  if (argc == 4 && QString(argv[1]) == "--compare") {
    const QImage a = QImage(argv[2]).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(argv[3]).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || a.size() != b.size()) return 1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      }
    }
    std::printf("%d\n", worst);
    return worst <= kTolerance ? 0 : 1;
  }
  if (argc == 4 && QString(argv[1]) == "--desktop") {
    for (const int size : {48, 64, 128, 256}) {
      const QString dir = QString("%1/%2x%2/apps/").arg(argv[2]).arg(size);
      QDir().mkpath(dir);
      if (!tw::DrawGameIcon("window", size).save(dir + argv[3] + ".png")) return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  const QString dir = QString(argv[1]) + "/icons/";
  QDir().mkpath(dir);
  for (const QString& name : tw::GameIconNames()) {
    if (name == "award") {
      tw::DrawGameIcon(name, 96).save(dir + "award.png");
      continue;
    }
    tw::DrawGameIcon(name, 32).save(dir + name + ".png");
    tw::DrawGameIcon(name, 16).save(dir + name + "_16.png");
  }
  std::printf("wrote %lld icons to %s\n", static_cast<long long>(tw::GameIconNames().size()),
              qPrintable(dir));
  return 0;
}
