// The lane seen from the bowler, and the banner that drops over it between balls.
//
// The lane's edges are where the roll puts its gutters: a ball whose left edge is at
// lane x <= 69 - y / 6.78 (or >= 199 + y / 6.78) drops in, and a ball at lane y is
// 27 + y / 20 pixels wide. The wood therefore ends where the centre of such a ball
// would be: left edge 82 - 0.1225 y, right edge 213 + 0.1725 y. The pins stand on a
// deck above lane y 80, centred on lane x 147.5.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "ArtKit.h"
#include "LaneObjects.h"
#include "Sheets.h"
#include "UiStyle.h"

namespace art {
namespace {

double LaneLeft(double y) { return 82.0 - 0.1225 * y; }
double LaneRight(double y) { return 213.0 + 0.1725 * y; }
double GutterWidth(double y) { return 9.0 + 0.05 * y; }
constexpr int kBoards = 39;
constexpr double kDeckEnd = 86;   // the pin deck: maple, above this lane y
constexpr double kFoulLine = 412;

double Hash1(int a, int b) {
  unsigned h = unsigned(a) * 2654435761u ^ unsigned(b) * 40503u;
  h = (h ^ (h >> 15)) * 2246822519u;
  return ((h ^ (h >> 13)) & 0xffff) / 65535.0;
}

double Grain(double u, double v, int seed) {
  // Smooth noise stretched along the board.
  const int iv = int(std::floor(v));
  const double fv = v - iv, s = fv * fv * (3 - 2 * fv);
  const double a = Hash1(seed, iv), b = Hash1(seed, iv + 1);
  return a + (b - a) * s + 0.3 * std::sin(u * 40 + v * 0.3 + seed);
}

QColor WoodAt(double x, double y) {
  const double l = LaneLeft(y), r = LaneRight(y);
  const double t = (x - l) / (r - l);
  const int board = std::clamp(int(t * kBoards), 0, kBoards - 1);
  const double depth = 1400.0 / (r - l);  // grows towards the pins
  const bool maple = y < kDeckEnd || y > 330;
  QColor base = maple ? QColor(236, 206, 156) : QColor(222, 178, 122);
  const double tone = (Hash1(board, maple ? 7 : 3) - 0.5) * 0.12;
  const double grain = (Grain(t * kBoards, depth * 2.2, board) - 0.5) * 0.10;
  double f = 1.0 + tone + grain;
  // Seams between boards.
  const double inBoard = t * kBoards - board;
  if (inBoard < 0.06 || inBoard > 0.94) f *= 0.86;
  // Gloss: the lights over the pins reflect in the oiled wood.
  const double gloss = std::exp(-std::pow((t - 0.32) / 0.06, 2)) + std::exp(-std::pow((t - 0.68) / 0.06, 2));
  const double far = std::clamp(1.0 - y / 423.0, 0.0, 1.0);
  QColor c = Shade(base, f);
  c = Mix(c, QColor(255, 250, 236), std::clamp(gloss * 0.35 * (0.3 + far), 0.0, 0.6));
  // The far end of the lane falls into shadow under the pinsetter.
  if (y < 14) c = Shade(c, 0.55 + 0.45 * y / 14.0);
  return c;
}

void PaintLaneSurface(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    const double l = LaneLeft(y), r = LaneRight(y), gw = GutterWidth(y);
    for (int x = 0; x < img.width(); ++x) {
      const double px = x + 0.5;
      QColor c;
      if (px >= l && px <= r) {
        c = WoodAt(px, y);
      } else if (px > l - gw && px < l) {
        // The gutter: a rounded metal channel, darkest in its floor.
        const double u = (l - px) / gw;  // 0 at the lane, 1 outside
        const double d = std::sin(u * M_PI);
        c = Mix(QColor(176, 182, 196), QColor(70, 74, 92), d);
        if (y < 14) c = Shade(c, 0.55 + 0.45 * y / 14.0);
      } else if (px < r + gw && px > r) {
        const double u = (px - r) / gw;
        const double d = std::sin(u * M_PI);
        c = Mix(QColor(176, 182, 196), QColor(70, 74, 92), d);
        if (y < 14) c = Shade(c, 0.55 + 0.45 * y / 14.0);
      } else {
        // The side capping and the wall beyond it.
        const double v = double(y) / img.height();
        c = Mix(QColor(40, 46, 84), QColor(16, 18, 40), v);
        const double stripe = std::fmod(std::abs(px - (px < l ? l - gw : r + gw)), 18.0);
        if (stripe < 1.2) c = Shade(c, 1.25);
      }
      img.setPixel(x, y, c.rgb());
    }
  }
}

void PaintLaneMarks(QPainter& p) {
  auto at = [](double t, double y) { return LaneLeft(y) + (LaneRight(y) - LaneLeft(y)) * t; };
  // Gutter lips: a bright rim along the wood.
  for (int side = 0; side < 2; ++side) {
    QPainterPath lip;
    lip.moveTo(side ? LaneRight(0) : LaneLeft(0), 0);
    lip.lineTo(side ? LaneRight(423) : LaneLeft(423), 423);
    p.setPen(QPen(QColor(255, 250, 230, 150), 1.0));
    p.drawPath(lip);
  }
  // Pin spots on the deck.
  const double spots[10][2] = {{147.5, 74}, {135.5, 64}, {159.5, 64}, {123.5, 58}, {147.5, 58},
                               {171.5, 58}, {111.5, 52}, {135.5, 52}, {159.5, 52}, {183.5, 52}};
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 110, 70, 130));
  for (const auto& s : spots) p.drawEllipse(QPointF(s[0], s[1] - 1), 3.2, 1.3);
  // The deck's edge.
  p.setPen(QPen(QColor(150, 110, 60, 120), 1.0));
  p.drawLine(QPointF(at(0, kDeckEnd), kDeckEnd), QPointF(at(1, kDeckEnd), kDeckEnd));
  // Range finders: two rows of dots and the seven target arrows.
  p.setPen(Qt::NoPen);
  for (int b : {3, 5, 8, 11, 14}) {
    for (int mirror : {0, 1}) {
      const double t = (mirror ? kBoards - b : b) / double(kBoards);
      p.setBrush(QColor(90, 50, 30, 200));
      p.drawEllipse(QPointF(at(t, 338), 338), 1.5, 1.0);
    }
  }
  for (int i = 0; i < 7; ++i) {
    const int b = 5 * (i + 1) - 1;
    const double t = (b + 0.5) / kBoards;
    const double y = 236 + std::abs(i - 3) * 9.0;
    const double w = 3.4 + y * 0.006, h = 11 + y * 0.01;
    const double x = at(t, y);
    QPainterPath arrow;
    arrow.moveTo(x, y - h);
    arrow.lineTo(x + w, y);
    arrow.lineTo(x, y - h * 0.35);
    arrow.lineTo(x - w, y);
    arrow.closeSubpath();
    p.setBrush(QColor(110, 60, 30, 220));
    p.drawPath(arrow);
  }
  // Foul line.
  p.setPen(QPen(QColor(120, 20, 20), 2.5));
  p.drawLine(QPointF(at(0, kFoulLine), kFoulLine), QPointF(at(1, kFoulLine), kFoulLine));
}

void FaceBoxFrame(QPainter& p, double x) {
  // The face boxes over the top corners: a dark window with a neon rim.
  ui::Well(p, QRectF(x, 3, 66, 62), 4, QColor(20, 24, 52), QColor(120, 160, 255));
  QRadialGradient g(QPointF(x + 33, 30), 40);
  g.setColorAt(0, QColor(70, 90, 170));
  g.setColorAt(1, QColor(20, 24, 52));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(x + 1.5, 4.5, 63, 59), 3, 3);
}

}  // namespace

SheetOut PaintLaneSheet() {
  SheetOut out{NewSheet(295, 423), {}};
  PaintLaneSurface(out.image);
  QPainter p(&out.image);
  p.setRenderHint(QPainter::Antialiasing, true);
  PaintLaneMarks(p);
  FaceBoxFrame(p, 0);
  FaceBoxFrame(p, 229);
  out.cells = {QRect(0, 3, 66, 62), QRect(229, 3, 66, 62), QRect(0, 0, 295, 80)};
  return out;
}

SheetOut PaintBanner() {
  SheetOut out{NewSheet(141, 75, ui::kNightBottom), {}};
  const QImage layer = PaintLayer(141, 75, [](QPainter& p) {
    ui::Plate(p, QRectF(0, 0, 141, 75), 8, QColor(60, 80, 170), QColor(14, 20, 60), QColor(160, 190, 255));
    // Checkered racing stripe across the top and bottom.
    for (int i = 0; i < 28; ++i) {
      p.fillRect(QRectF(6 + i * 4.6, 5 + (i % 2) * 2, 4.6, 2), QColor(255, 255, 255, 120));
      p.fillRect(QRectF(6 + i * 4.6, 66 + (i % 2) * 2, 4.6, 2), QColor(255, 255, 255, 120));
    }
    // Three pins and a ball.
    for (int i = 0; i < 3; ++i) {
      p.save();
      p.translate(18 + i * 7, 47 - (i == 1 ? 3 : 0));
      p.scale(0.55, 0.55);
      p.translate(-39.5, -47);
      PaintPinPose(p, 1);
      p.restore();
    }
    p.drawImage(QRectF(108, 28, 22, 22), PaintBall(5, 44));
    QPainterPath word = FitPath(TextPath("TARVELO", Gothic(60)), QRectF(42, 14, 62, 24), true);
    p.setPen(QPen(QColor(20, 10, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(word);
    QLinearGradient g(0, 14, 0, 38);
    g.setColorAt(0, QColor(255, 250, 180));
    g.setColorAt(1, QColor(255, 140, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(word);
    QPainterPath sub = FitPath(TextPath("BOWLING", Gothic(40)), QRectF(48, 43, 52, 11), true);
    p.setBrush(QColor(200, 225, 255));
    p.drawPath(sub);
    p.setFont(Gothic(9));
    p.setPen(QColor(255, 220, 120));
    p.drawText(QRectF(40, 55, 68, 10), Qt::AlignCenter, QString::fromUtf8("★ NEXT BALL ★"));
  });
  Blend(out.image, layer, 0, 0);
  out.cells = {QRect(0, 0, 141, 75)};
  return out;
}

}  // namespace art
