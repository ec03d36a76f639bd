// The pins in their twenty poses and the fifteen bowling balls.
#include "LaneObjects.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ArtKit.h"

namespace art {
namespace {

// Half widths of a pin from its base (height 0) to its crown (height 44), the
// classic outline: a wide belly, a slim neck, a round head.
struct ProfilePoint {
  double h, w;
};
constexpr ProfilePoint kProfile[] = {{0, 3.3},    {2.5, 5.0},  {6, 6.4},   {11, 7.0},  {16, 6.5},
                                     {21, 4.8},   {25.5, 3.0}, {28, 2.6},  {31, 3.0},  {35, 3.7},
                                     {38.5, 3.6}, {41.5, 2.7}, {43.4, 1.3}, {44, 0}};
constexpr double kPinHeight = 44;
constexpr double kPinScale = 0.88;  // the pins as they stand on the deck: 39 pixels tall

QPainterPath PinOutline() {
  // Catmull-Rom through the profile, right side up then left side down.
  std::vector<QPointF> pts;
  for (const ProfilePoint& p : kProfile) pts.push_back(QPointF(p.w, -p.h));
  std::vector<QPointF> left;
  for (auto it = pts.rbegin(); it != pts.rend(); ++it) left.push_back(QPointF(-it->x(), it->y()));
  std::vector<QPointF> all = pts;
  all.insert(all.end(), left.begin() + 1, left.end());
  QPainterPath path;
  path.moveTo(all[0]);
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    const QPointF p0 = all[i == 0 ? 0 : i - 1], p1 = all[i], p2 = all[i + 1], p3 = all[std::min(all.size() - 1, i + 2)];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  path.closeSubpath();
  return path;
}

// An upright pin with its base centre at the origin, pointing up.
void UprightPin(QPainter& p, double alpha = 1.0) {
  p.save();
  p.scale(kPinScale, kPinScale);
  const QPainterPath body = PinOutline();
  QLinearGradient g(-7, 0, 7, 0);
  g.setColorAt(0.0, QColor(170, 172, 182));
  g.setColorAt(0.3, QColor(255, 255, 255));
  g.setColorAt(0.55, QColor(246, 246, 250));
  g.setColorAt(1.0, QColor(150, 152, 166));
  p.setOpacity(alpha);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(body);
  p.save();
  p.setClipPath(body, Qt::IntersectClip);
  QLinearGradient red(-4, 0, 4, 0);
  red.setColorAt(0, QColor(150, 16, 24));
  red.setColorAt(0.35, QColor(236, 40, 44));
  red.setColorAt(1, QColor(130, 10, 20));
  p.fillRect(QRectF(-8, -27.6, 16, 1.6), red);
  p.fillRect(QRectF(-8, -30.6, 16, 1.6), red);
  // A soft shine down the belly and on the head.
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(-2.4, -12), 1.2, 5.5);
  p.drawEllipse(QPointF(-1.3, -37.5), 0.9, 1.8);
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(40, 36, 46), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(body);
  p.setOpacity(1.0);
  p.restore();
}

// A pin placed so that its base centre is at (x, y), turned by deg (positive = to
// the right) and squashed along its length by foreshorten (1 = full length).
void PlacedPin(QPainter& p, double x, double y, double deg, double foreshorten = 1.0) {
  p.save();
  p.translate(x, y);
  p.rotate(deg);
  p.scale(1.0, foreshorten);
  UprightPin(p);
  p.restore();
}

// A pin lying on the deck along the cell, head to one side.
void LyingPin(QPainter& p, double cx, double cy, bool headLeft, double tilt = 0) {
  // The pin's middle (height 22) sits on (cx, cy).
  p.save();
  p.translate(cx, cy);
  p.rotate((headLeft ? -90 : 90) + tilt);
  p.translate(0, kPinHeight * kPinScale / 2);
  UprightPin(p);
  p.restore();
}

void MotionLines(QPainter& p, QPointF from, QPointF dir, int n) {
  p.setPen(QPen(QColor(255, 255, 255, 200), 0.9, Qt::SolidLine, Qt::RoundCap));
  const QPointF side(-dir.y(), dir.x());
  for (int i = 0; i < n; ++i) {
    const QPointF s = from + side * ((i - (n - 1) / 2.0) * 4.0);
    p.drawLine(s, s + dir * (8.0 + 3.0 * (i % 2)));
  }
}

}  // namespace

// Pose cells (79 x 49): the base of a standing pin rests on y 47, its centre line on
// x 39.5, the middle of the cell, which is where the rack puts the pin's centre.
void PaintPinPose(QPainter& p, int pose) {
  constexpr double bx = 39.5, by = 47.0;
  switch (pose) {
    case 0: break;
    case 1: PlacedPin(p, bx, by, 0); break;
    case 2: PlacedPin(p, bx - 3.0, by, -9); break;   // teetering on its left edge
    case 6: PlacedPin(p, bx + 3.0, by, 9); break;    // on its right edge
    case 3: PlacedPin(p, bx - 4.5, by, -32); break;  // tipping over to the left
    case 4: PlacedPin(p, bx + 5.0, by - 0.5, -62); break;
    case 5: LyingPin(p, bx - 2, by - 6.5, true, 0); break;  // flat, head to the left
    case 7: PlacedPin(p, bx + 4.5, by, 32); break;   // tipping over to the right
    case 8: PlacedPin(p, bx - 5.0, by - 0.5, 62); break;
    case 9: LyingPin(p, bx + 2, by - 6.5, false, 0); break;
    case 10: LyingPin(p, bx - 10, by - 9, true, 14); break;    // head left, slightly up
    case 11: LyingPin(p, bx + 10, by - 9, false, -14); break;  // head right, slightly up
    case 12: PlacedPin(p, bx + 14, by - 2, -58, 0.62); break;  // lying askew, head up to the left
    case 13: PlacedPin(p, bx - 14, by - 2, 58, 0.62); break;   // lying askew, head up to the right
    case 14: LyingPin(p, bx - 6, by - 8, true, -16); break;   // head left, dipping
    case 15: LyingPin(p, bx + 6, by - 8, false, 16); break;   // head right, dipping
    case 16: LyingPin(p, bx + 14, by - 6.5, false, 4); break;  // flat, pushed to the right
    case 17: LyingPin(p, bx - 14, by - 6.5, true, -4); break;  // flat, pushed to the left
    case 18: {  // knocked flying, spinning
      MotionLines(p, QPointF(bx + 14, by - 12), QPointF(0.8, 0.6), 3);
      PlacedPin(p, bx - 8, by - 38, 140);
      break;
    }
    case 19: {  // two pins tumbling into each other
      MotionLines(p, QPointF(bx - 20, by - 8), QPointF(-0.9, 0.4), 3);
      PlacedPin(p, bx - 10, by - 2, -48);
      PlacedPin(p, bx + 12, by - 30, 128, 0.8);
      break;
    }
    default: break;
  }
}

namespace {

double Hash(int x, int y, int seed) {
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double Noise(double x, double y, int seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double Fbm(double x, double y, int seed) {
  double v = 0, amp = 0.5;
  for (int o = 0; o < 4; ++o) {
    v += amp * Noise(x, y, seed + o * 17);
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  return v;
}

QColor Lerp(QColor a, QColor b, double t) { return Mix(a, b, std::clamp(t, 0.0, 1.0)); }

// The surface colour of ball c at a point of its face (u, v in -1..1).
QColor BallSurface(int c, double u, double v) {
  const double n = Fbm(u * 2.2 + 5, v * 2.2 + 3, 100 + c);
  const double swirl = std::sin(u * 5 + Fbm(u * 1.6, v * 1.6, 300 + c) * 7 + v * 2);
  switch (c) {
    case 0:  // violet pearl swirl
      return Lerp(QColor(90, 30, 150), QColor(220, 170, 255), 0.5 + 0.5 * swirl * (0.6 + 0.4 * n));
    case 1:  // candy pink pearl
      return Lerp(QColor(240, 110, 170), QColor(255, 235, 245), std::pow(0.5 + 0.5 * swirl, 3));
    case 2: {  // flames
      const double f = std::clamp((v + 0.2) * 1.3 + (n - 0.5) * 1.6, 0.0, 1.0);
      return f < 0.5 ? Lerp(QColor(255, 230, 80), QColor(255, 120, 20), f * 2)
                     : Lerp(QColor(255, 120, 20), QColor(170, 20, 20), (f - 0.5) * 2);
    }
    case 3: {  // camouflage
      const double k = Fbm(u * 3 + 11, v * 3 + 7, 400);
      if (k < 0.42) return QColor(70, 86, 40);
      if (k < 0.55) return QColor(120, 100, 60);
      if (k < 0.66) return QColor(40, 52, 30);
      return QColor(150, 150, 90);
    }
    case 4: {  // electric blue with sparkles
      QColor base = Lerp(QColor(10, 60, 200), QColor(60, 200, 255), 0.5 + 0.5 * swirl);
      if (Hash(int((u + 1) * 40), int((v + 1) * 40), 7) > 0.97) base = QColor(255, 255, 255);
      return base;
    }
    case 5:  // the classic royal blue marble
      return Lerp(QColor(24, 56, 170), QColor(120, 170, 255), std::pow(0.5 + 0.5 * swirl, 2) * (0.7 + 0.5 * n));
    case 6:  // jade
      return Lerp(QColor(20, 110, 70), QColor(170, 240, 190), std::pow(std::abs(swirl), 4) * 0.8 + n * 0.25);
    case 7: {  // rainbow bands
      const double t = std::fmod((u + v * 0.6 + n * 0.4 + 3) * 2.2, 1.0);
      return QColor::fromHsvF(t, 0.75, 1.0).toRgb();
    }
    case 8:  // deep wine, a glossy solid
      return Lerp(QColor(100, 10, 40), QColor(170, 40, 80), n);
    case 9:  // black smoke with violet veins
      return Lerp(QColor(30, 24, 40), QColor(130, 80, 190), std::pow(std::max(0.0, swirl), 6));
    case 10: {  // holographic silver with stars
      QColor base = Lerp(QColor(200, 205, 225), QColor::fromHsvF(std::fmod(n * 2 + u * 0.5 + 2, 1.0), 0.35, 1.0).toRgb(), 0.5);
      if (Hash(int((u + 1) * 30), int((v + 1) * 30), 9) > 0.95) base = QColor(255, 250, 200);
      return base;
    }
    case 11:  // black and gold dragon swirl
      return Lerp(QColor(34, 26, 30), QColor(230, 180, 50), std::pow(0.5 + 0.5 * swirl, 5));
    case 12: {  // gold with rose petals
      const double petals = std::sin(std::atan2(v, u) * 5 + std::hypot(u, v) * 6);
      QColor base = Lerp(QColor(200, 150, 30), QColor(255, 230, 120), n);
      if (petals > 0.75 && std::hypot(u - 0.1, v - 0.1) < 0.55) base = Lerp(QColor(200, 20, 60), QColor(250, 80, 110), n);
      return base;
    }
    case 13: {  // tiger stripes
      const double s = std::sin((u * 0.4 + v) * 9 + n * 5);
      return s > 0.45 ? QColor(34, 30, 30) : Lerp(QColor(250, 200, 30), QColor(255, 140, 20), n);
    }
    default: {  // 14: scarlet with white polka dots
      const double gx = u * 3.2 + 0.5 * std::floor(v * 3.2 + 100), gy = v * 3.2;
      const double dx = gx - std::floor(gx) - 0.5, dy = gy - std::floor(gy) - 0.5;
      return std::hypot(dx, dy) < 0.2 ? QColor(255, 250, 250) : Lerp(QColor(200, 20, 30), QColor(250, 60, 60), n);
    }
  }
}

}  // namespace

QImage PaintBall(int c, int size) {
  constexpr int ss = 4;
  const int n = size * ss;
  QImage big(n, n, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  const double r = (size - 1.5) * ss / 2.0, cx = n / 2.0, cy = n / 2.0;
  const double lx = -0.45, ly = -0.6, lz = 0.66;
  struct Hole {
    double u, v, r;
  };
  const Hole holes[3] = {{-0.2, -0.42, 0.1}, {0.2, -0.42, 0.1}, {0.0, 0.02, 0.12}};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double u = (x + 0.5 - cx) / r, v = (y + 0.5 - cy) / r;
      const double d2 = u * u + v * v;
      if (d2 > 1) continue;
      const double z = std::sqrt(1 - d2);
      QColor col = BallSurface(c, u / (0.6 + 0.4 * z), v / (0.6 + 0.4 * z));
      double shade = 0.32 + 0.78 * std::max(0.0, u * lx + v * ly + z * lz);
      // Finger holes, round on the face of the ball.
      for (const Hole& h : holes) {
        const double du = u - h.u, dv = v - h.v;
        const double q = std::hypot(du, dv * 1.1) / h.r;
        if (q < 1) {
          col = QColor(24, 18, 24);
          shade = 0.7 + 0.5 * std::clamp(dv / h.r, -1.0, 1.0) * 0.5;
          if (q > 0.75 && dv < 0) col = QColor(70, 60, 70);
        }
      }
      const double rz = 2 * (u * lx + v * ly + z * lz) * z - lz;
      const double glint = std::pow(std::max(0.0, rz), 28) * 0.85;
      int R = int(col.red() * shade + 255 * glint), G = int(col.green() * shade + 255 * glint),
          B = int(col.blue() * shade + 255 * glint);
      // A dark rim keeps the ball's edge crisp on the light lane.
      if (d2 > 0.93) {
        R = R * 55 / 100;
        G = G * 55 / 100;
        B = B * 55 / 100;
      }
      big.setPixel(x, y, qRgba(std::clamp(R, 16, 255), std::clamp(G, 16, 255), std::clamp(B, 16, 255), 255));
    }
  }
  return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace art
