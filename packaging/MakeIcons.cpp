// Cuts the desktop icon out of the generated main sheet: the first bowling ball
// (the 47 x 47 cell at 0, 251), its black surround made transparent, enlarged
// pixel for pixel to each requested size.
//
//   tarvelo_icons <Pic_Etc.png> <output folder> <size>...
// writes <output folder>/<size>x<size>/tarvelo.png for every size.
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCellX = 0, kCellY = 251, kCell = 47;

// Black is the sheet's transparent colour; only the black that touches the cell's
// edge is background (a ball may hold black finger holes).
QImage CutBall(const QImage& sheet) {
  QImage ball = sheet.copy(kCellX, kCellY, kCell, kCell).convertToFormat(QImage::Format_ARGB32);
  std::vector<QPoint> todo;
  for (int i = 0; i < kCell; ++i) {
    todo.emplace_back(i, 0);
    todo.emplace_back(i, kCell - 1);
    todo.emplace_back(0, i);
    todo.emplace_back(kCell - 1, i);
  }
  while (!todo.empty()) {
    QPoint p = todo.back();
    todo.pop_back();
    if (p.x() < 0 || p.y() < 0 || p.x() >= kCell || p.y() >= kCell) continue;
    if (ball.pixel(p) != 0xFF000000u) continue;   // not opaque black, or already cleared
    ball.setPixel(p, 0x00000000u);
    todo.emplace_back(p.x() + 1, p.y());
    todo.emplace_back(p.x() - 1, p.y());
    todo.emplace_back(p.x(), p.y() + 1);
    todo.emplace_back(p.x(), p.y() - 1);
  }
  return ball;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: tarvelo_icons <Pic_Etc.png> <output folder> <size>...\n", stderr);
    return 2;
  }
  QImage sheet(QString::fromLocal8Bit(argv[1]));
  if (sheet.isNull() || sheet.width() < kCellX + kCell || sheet.height() < kCellY + kCell) {
    std::fprintf(stderr, "tarvelo_icons: cannot read the main sheet %s\n", argv[1]);
    return 1;
  }
  const QImage ball = CutBall(sheet);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "tarvelo_icons: bad size %s\n", argv[i]);
      return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1").arg(size);
    if (!QDir().mkpath(folder)) return 1;
    // Nearest-neighbour, as the game itself enlarges its pictures.
    const QImage icon = ball.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!icon.save(folder + QStringLiteral("/tarvelo.png"), "PNG")) {
      std::fprintf(stderr, "tarvelo_icons: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
