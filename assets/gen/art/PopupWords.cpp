// The 24 popup words: bold arcade captions, each in a 160 x 65 cell on black (the
// transparent colour). They are shown 1.5 times larger over the lane, so they keep
// a thick dark rim that reads over the pale wood and over the pins.
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ArtKit.h"
#include "Sheets.h"

namespace art {
namespace {

// One caption's look: top and bottom are the ends of the vertical fill used when sparkle is not 2,
// rim colours the 6-pixel outline, and any nonzero sparkle also adds three stars.
struct Word {
  const char* text;
  QColor top, bottom, rim;
  int sparkle;  // 0 none, 1 stars, 2 rainbow fill
};

// Indexed as the game indexes them: column j div 6, row j mod 6.
const Word kWords[24] = {
    {"GREAT!", QColor(255, 240, 120), QColor(255, 120, 20), QColor(120, 30, 10), 1},
    {"Nice!", QColor(190, 255, 170), QColor(30, 180, 90), QColor(10, 70, 40), 1},
    {"Wonderful!", QColor(255, 190, 240), QColor(220, 40, 170), QColor(90, 10, 70), 1},
    {"Exciting!", QColor(255, 230, 120), QColor(240, 60, 30), QColor(100, 20, 10), 1},
    {"Miracle!", QColor(255, 255, 255), QColor(150, 90, 255), QColor(50, 20, 110), 2},
    {"Lucky!", QColor(220, 255, 150), QColor(60, 190, 40), QColor(20, 80, 20), 1},
    {"SPARE", QColor(200, 245, 255), QColor(30, 120, 240), QColor(10, 40, 110), 1},
    {"Gutter!", QColor(220, 220, 235), QColor(110, 100, 140), QColor(40, 34, 60), 0},
    {"SPRIT", QColor(200, 255, 250), QColor(20, 170, 170), QColor(10, 70, 80), 0},
    {"PUNCH OUT!", QColor(255, 250, 150), QColor(250, 70, 40), QColor(110, 20, 20), 1},
    {"GAME SET", QColor(255, 255, 255), QColor(150, 170, 210), QColor(30, 40, 80), 0},
    {"Good Luck!", QColor(220, 255, 180), QColor(60, 170, 90), QColor(20, 70, 40), 1},
    {"STRIKE!", QColor(255, 250, 170), QColor(240, 40, 20), QColor(100, 10, 10), 1},
    {"Double!", QColor(255, 240, 150), QColor(250, 130, 20), QColor(110, 40, 10), 1},
    {"TURKEY!", QColor(255, 235, 120), QColor(200, 40, 40), QColor(90, 10, 20), 1},
    {"FOUR BAGGER!", QColor(255, 220, 255), QColor(150, 40, 220), QColor(60, 10, 90), 1},
    {"Perfect!", QColor(255, 255, 255), QColor(255, 190, 40), QColor(110, 60, 0), 2},
    {"THE WORST", QColor(190, 170, 200), QColor(70, 40, 90), QColor(30, 20, 40), 0},
    {"FAIL!", QColor(200, 210, 255), QColor(60, 70, 160), QColor(24, 24, 60), 0},
    {"Success!", QColor(255, 255, 170), QColor(90, 200, 40), QColor(30, 80, 10), 1},
    {"Foundation", QColor(240, 220, 180), QColor(150, 100, 50), QColor(60, 36, 16), 0},
    {"Winner!", QColor(255, 250, 190), QColor(230, 170, 20), QColor(100, 60, 0), 1},
    {"LOSER!", QColor(180, 190, 230), QColor(50, 60, 120), QColor(20, 20, 50), 0},
    {"Unbelievable!", QColor(255, 255, 255), QColor(250, 80, 160), QColor(100, 10, 60), 2},
};

// The transform is applied from its last step back: the raw text is centred on the origin, scaled,
// slanted by the shear, then moved to the centre of the 144 x 40 box. For example, raw text 300
// wide and 50 tall gives sy 0.8 and sx min(0.48, 0.88) = 0.48. That is below 0.8 x 0.62 = 0.496,
// so sy drops to 0.48 / 0.62 ≈ 0.77 and the letters are never squeezed narrower than 0.62 of their
// height scale.
QPainterPath WordPath(const QString& text) {
  QPainterPath raw = TextPath(text, Caption(64));
  const QRectF r = raw.boundingRect();
  const QRectF box(8, 9, 144, 40);
  // As tall as the cell allows; long words are narrowed, and only then made lower.
  double sy = box.height() / r.height();
  double sx = std::min(box.width() / r.width(), sy * 1.1);
  if (sx < sy * 0.62) sy = sx / 0.62;
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  // The shear moves points above the centre to the right, giving an italic slant that widens the
  // word by 0.18 of its height.
  t.shear(-0.18, 0);
  t.scale(sx, sy);
  t.translate(-r.center().x(), -r.center().y());
  return t.map(raw);
}

// Alternates the full radius and 0.28 of it at 45-degree steps, so the eight vertices make a
// four-pointed star with its tips on the axes.
void Star(QPainter& p, QPointF c, double r, QColor colour) {
  QPainterPath s;
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    const double rr = (i % 2) ? r * 0.28 : r;
    const QPointF q = c + QPointF(std::cos(a) * rr, std::sin(a) * rr);
    if (i == 0) s.moveTo(q);
    else s.lineTo(q);
  }
  s.closeSubpath();
  p.setPen(QPen(QColor(60, 40, 20), 0.8));
  p.setBrush(colour);
  p.drawPath(s);
}

// Layers paint in order. The dark shadow offset by (2.5, 3) comes first, then the 6-wide rim and
// the 2.6-wide white stroke. The pen-less fill covers the inner halves of both strokes, so only a
// thin white line and the rim band outside it stay visible.
void PaintWord(QPainter& p, const Word& w, int index) {
  const QPainterPath path = WordPath(QString::fromUtf8(w.text));
  const QRectF b = path.boundingRect();
  // Drop shadow and the heavy rim.
  p.setPen(QPen(QColor(24, 16, 30), 7.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(24, 16, 30));
  p.drawPath(path.translated(2.5, 3));
  p.setPen(QPen(w.rim, 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(QColor(255, 255, 255), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  // The fill: a bright top fading into the word's colour, or a rainbow.
  if (w.sparkle == 2) {
    QLinearGradient g(b.left(), 0, b.right(), 0);
    // Seven stops run the hue from 0.95 round the wheel and back to 0.95 at i = 6, so both ends of
    // the rainbow match.
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0 + 0.95, 1.0), 0.7, 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
    QLinearGradient fade(0, b.top(), 0, b.bottom());
    fade.setColorAt(0, QColor(255, 255, 255, 180));
    fade.setColorAt(0.5, QColor(255, 255, 255, 20));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(fade);
    p.drawPath(path);
  } else {
    // The stops at 0.45 and 0.55 make a sharp step across the middle: the upper half blends
    // towards the bottom colour, then the full bottom colour starts and shades further towards the
    // base.
    QLinearGradient g(0, b.top(), 0, b.bottom());
    g.setColorAt(0, w.top);
    g.setColorAt(0.45, Mix(w.top, w.bottom, 0.55));
    g.setColorAt(0.55, w.bottom);
    g.setColorAt(1, Shade(w.bottom, 0.75));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
  }
  // Gloss on the upper half.
  p.save();
  p.setClipPath(path);
  // Clipped to the letters, this whitens only the top 42% of the word's bounding box.
  p.fillRect(QRectF(b.left(), b.top(), b.width(), b.height() * 0.42), QColor(255, 255, 255, 60));
  p.restore();
  if (w.sparkle) {
    // The seed is derived from the word's index, so each word gets its own jitter.
    Dice d(unsigned(index) + 5);
    for (int i = 0; i < 3; ++i) {
      // Star 0 sits at the left edge and star 1 at the right, both near the top; star 2 sits under
      // the word within 30 pixels of its centre. The clamp keeps all three inside the 160 x 65
      // cell, with sizes 5.5, 4.5 and 3.5.
      const QPointF c(i == 0 ? b.left() + 4 : (i == 1 ? b.right() - 3 : b.center().x() + d.Range(-30, 30)),
                      i == 2 ? b.bottom() + 2 : b.top() + d.Range(0, 6));
      Star(p, QPointF(std::clamp(c.x(), 8.0, 152.0), std::clamp(c.y(), 7.0, 58.0)), 5.5 - i, QColor(255, 255, 210));
    }
  }
}

}  // namespace

SheetOut PaintPopupSheet() {
  SheetOut out{NewSheet(640, 395), {}};
  for (int j = 0; j < 24; ++j) {
    // Four columns of 160 fill the 640 width and six rows of 65 take 390 of the 395 height; j =
    // 13, for instance, lands in column 2, row 1, at (320, 65). Cells are pushed in j order, so
    // cell j holds word j.
    const int x = (j / 6) * 160, y = (j % 6) * 65;
    out.cells.push_back(QRect(x, y, 160, 65));
    StampKeyed(out.image, PaintLayer(160, 65, [&](QPainter& p) { PaintWord(p, kWords[j], j); }), x, y);
  }
  return out;
}

}  // namespace art
