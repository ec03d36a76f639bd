/*
 * Paints the pieces every screen shares: frame rings, raised plates, inset wells and the starry
 * night backdrop. Each painter saves the QPainter state on entry and restores it before returning,
 * so the caller's pen and brush are left as they were.
 */
#include "UiStyle.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

#include "ArtKit.h"

namespace art::ui {

// The ring comes from the pixel's distance to the nearest edge: in a 10×10 frame, (2,0) is ring 1,
// (1,1) is ring 2, (5,5) lies past ring 3 and gives 0, and (1,0) falls in the cut corner and gives
// 0.
int FrameRing(int x, int y, int w, int h) {
  const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
  const int d = std::min(cx, cy);
  if (d >= 3) return 0;
  if (cx + cy < 2) return 0;  // the very corner is cut off
  return d + 1;
}

void Plate(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom, QColor edge) {
  p.save();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
  // Edge light: bright along the top, dim along the bottom.
  QLinearGradient e(r.topLeft(), r.bottomLeft());
  e.setColorAt(0, Shade(edge, 1.3));
  e.setColorAt(0.5, edge);
  e.setColorAt(1, Shade(edge, 0.45));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(e), 1.0));
  // Inset by half a pixel so the 1-pixel stroke lies on whole pixels inside r.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
  p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
  p.restore();
}

void Well(QPainter& p, const QRectF& r, double radius, QColor fill, QColor edge) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
  QLinearGradient e(r.topLeft(), r.bottomLeft());
  // The edge gradient runs opposite to Plate's, dark above and light below, so the well looks sunk
  // in rather than raised.
  e.setColorAt(0, Shade(edge, 0.4));
  e.setColorAt(1, Shade(edge, 1.2));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(e), 1.0));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.restore();
}

void NightBackground(QPainter& p, const QRectF& r, unsigned seed) {
  p.save();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, kNightTop);
  g.setColorAt(1, kNightBottom);
  p.fillRect(r, g);
  // Soft beams of light falling from the upper left.
  for (int i = 0; i < 3; ++i) {
    QPainterPath beam;
    // The three beams start at 10%, 42% and 74% of the width. Each is 40 wide at the top and 80
    // wide at the bottom, shifted 60 to the right.
    const double x = r.left() + r.width() * (0.1 + 0.32 * i);
    beam.moveTo(x, r.top());
    beam.lineTo(x + 40, r.top());
    beam.lineTo(x + 140, r.bottom());
    beam.lineTo(x + 60, r.bottom());
    beam.closeSubpath();
    p.fillPath(beam, QColor(120, 150, 255, 14));
  }
  Dice d(seed);
  // The star count follows the area, one per 1400 square units: a 640×480 rect gets 219.
  for (int i = 0; i < int(r.width() * r.height() / 1400); ++i) {
    const QPointF s(r.left() + d.Unit() * r.width(), r.top() + d.Unit() * r.height());
    const int a = 40 + int(d.Unit() * 120);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 215, 255, a));
    const double sz = 0.4 + d.Unit() * 0.7;
    p.drawEllipse(s, sz, sz);
  }
  p.restore();
}

}  // namespace art::ui
