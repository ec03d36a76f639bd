// The screen backgrounds: the title (record panel on the left, the menu and the
// logo on the right), the plain right half with the face grid, and the left half
// with three seat panels for the select and lobby screens.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "ArtKit.h"
#include "LaneObjects.h"
#include "Sheets.h"
#include "UiStyle.h"

namespace art {
namespace {

using namespace ui;

// The right half (300 x 428 from canvas x 298): a lane running away into the dark
// under a starry ceiling. Painted in right-half coordinates.
void RightHalf(QPainter& p) {
  NightBackground(p, QRectF(0, 0, 300, 428), 41);
  // A lane vanishing towards the top, faint enough to keep the text on top readable.
  QPainterPath lane;
  lane.moveTo(118, 110);
  lane.lineTo(182, 110);
  lane.lineTo(300, 428);
  lane.lineTo(0, 428);
  lane.closeSubpath();
  QLinearGradient g(0, 110, 0, 428);
  g.setColorAt(0, QColor(120, 90, 60, 10));
  g.setColorAt(1, QColor(200, 150, 90, 55));
  p.fillPath(lane, g);
  p.setPen(QPen(QColor(180, 200, 255, 40), 1));
  for (int i = 1; i < 12; ++i) {
    const double t = i / 12.0;
    p.drawLine(QPointF(118 + 64 * t, 110), QPointF(300 * t, 428));
  }
  // Neon edge lines along the gutters.
  p.setPen(QPen(QColor(90, 160, 255, 120), 1.5));
  p.drawLine(QPointF(118, 110), QPointF(0, 428));
  p.drawLine(QPointF(182, 110), QPointF(300, 428));
  // The band of the bottom buttons.
  QLinearGradient band(0, 384, 0, 428);
  band.setColorAt(0, QColor(10, 14, 34, 0));
  band.setColorAt(0.2, QColor(10, 14, 34, 200));
  band.setColorAt(1, QColor(4, 6, 18, 230));
  p.fillRect(QRectF(0, 384, 300, 44), band);
  p.setPen(QPen(QColor(90, 120, 200, 140), 1));
  p.drawLine(QPointF(8, 386.5), QPointF(292, 386.5));
}

// The game's sign: a framed plate with the name, two pins and a ball (163 x 92).
void Logo(QPainter& p) {
  Plate(p, QRectF(0, 0, 163, 92), 10, QColor(40, 60, 150), QColor(10, 14, 50), QColor(170, 200, 255));
  p.save();
  p.setClipRect(QRectF(2, 2, 159, 88));
  QRadialGradient glow(QPointF(82, 40), 80);
  glow.setColorAt(0, QColor(120, 160, 255, 110));
  glow.setColorAt(1, QColor(120, 160, 255, 0));
  p.fillRect(QRectF(0, 0, 163, 92), glow);
  p.restore();
  for (int i = 0; i < 2; ++i) {
    p.save();
    p.translate(120 + i * 13, 78 - i * 3);
    p.rotate(i ? 12 : -6);
    p.scale(0.95, 0.95);
    p.translate(-39.5, -47);
    PaintPinPose(p, 1);
    p.restore();
  }
  p.drawImage(QRectF(8, 52, 32, 32), PaintBall(5, 64));
  QPainterPath word = FitPath(TextPath("Tarvelo", Caption(80)), QRectF(12, 8, 132, 42), true);
  QTransform shear;
  shear.translate(78, 29);
  shear.shear(-0.15, 0);
  shear.translate(-78, -29);
  word = shear.map(word);
  p.setPen(QPen(QColor(20, 8, 40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(word.translated(1.5, 2));
  p.setPen(QPen(QColor(255, 255, 255), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(word);
  QLinearGradient g(0, 8, 0, 50);
  g.setColorAt(0, QColor(255, 250, 170));
  g.setColorAt(0.5, QColor(255, 170, 40));
  g.setColorAt(1, QColor(230, 50, 30));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(word);
  // The "2nd" badge.
  Plate(p, QRectF(50, 56, 46, 24), 11, QColor(255, 90, 120), QColor(170, 10, 50), QColor(255, 220, 230));
  QPainterPath second = FitPath(TextPath("2nd", Caption(40)), QRectF(57, 59, 32, 17), true);
  p.setBrush(QColor(255, 255, 255));
  p.drawPath(second);
}

void Caption(QPainter& p, const QString& text, const QRectF& box) {
  QFont f = Gothic(17);
  QPainterPath path = TextPath(text, f);
  const QRectF r = path.boundingRect();
  double s = std::min(1.0, (box.width() - 16) / r.width());
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  t.scale(s, 1.0);
  t.translate(-r.center().x(), -r.center().y());
  path = t.map(path);
  p.setPen(QPen(QColor(10, 10, 30), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path.translated(1, 1));
  QLinearGradient g(0, box.top() + 8, 0, box.bottom() - 8);
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(1, QColor(190, 215, 255));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
}

void Label(QPainter& p, const QString& text, const QRectF& box, int align = Qt::AlignCenter) {
  p.setFont(Gothic(12));
  p.setPen(QColor(10, 10, 30));
  p.drawText(box.translated(1, 1), align, text);
  p.setPen(kGold);
  p.drawText(box, align, text);
}

// A box of the record panel: a dark well under a label plate.
void RecordBox(QPainter& p, const QRectF& box, const QString& label) {
  Plate(p, QRectF(box.left() + 10, box.top() - 19, box.width() - 20, 18), 6, QColor(70, 90, 160), QColor(30, 40, 90),
        kPanelEdge);
  Label(p, label, QRectF(box.left() + 10, box.top() - 19, box.width() - 20, 18));
  Well(p, box, 5, kWell, kWellEdge);
}

void StampRing(QImage& img, int x0, int y0, int w, int h, int ringW, const QRgb colours[4]) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int ring = FrameRing(x, y, ringW, h);
      if (ring) img.setPixel(x0 + x, y0 + y, colours[ring]);
    }
}

}  // namespace

SheetOut PaintTitleBack() {
  SheetOut out{NewSheet(598, 428), {}};
  {
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Left half: the record panel.
    NightBackground(p, QRectF(0, 0, 298, 428), 17);
    Plate(p, QRectF(4, 4, 290, 362), 8, QColor(36, 52, 106), QColor(16, 24, 60), kPanelEdge);
    Well(p, QRectF(32, 12, 233, 33), 3, kWell, kWellEdge);  // the name box (its frame is stamped below)
    Label(p, QString::fromUtf8("所持金"), QRectF(8, 52, 56, 24));
    Well(p, QRectF(64, 50, 201, 28), 5, kWell, kWellEdge);
    p.setFont(Gothic(18));
    p.setPen(kGold);
    p.drawText(QRectF(243, 50, 20, 28), Qt::AlignCenter, "$");
    RecordBox(p, QRectF(12, 121, 130, 31), QString::fromUtf8("段位"));
    RecordBox(p, QRectF(154, 121, 120, 31), QString::fromUtf8("ベスト"));
    RecordBox(p, QRectF(12, 187, 130, 31), QString::fromUtf8("ゲーム数"));
    RecordBox(p, QRectF(152, 187, 126, 31), QString::fromUtf8("アベレージ"));
    // The icon wells of the characters the user may play.
    Plate(p, QRectF(56, 240, 186, 122), 6, QColor(30, 44, 96), QColor(14, 20, 52), kPanelEdge);
    Label(p, QString::fromUtf8("キャラクター"), QRectF(56, 242, 186, 18));
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 5; ++k) {
        const QRectF icon(66 + 34 * k, 265 + 33 * j, 26, 25);
        Well(p, icon.adjusted(-2, -2, 2, 2), 2, QColor(20, 28, 60), kWellEdge);
        out.cells.push_back(icon.toRect());
      }
    // The status strip and the footer.
    Well(p, QRectF(2, 371, 293, 24), 4, kWell, kWellEdge);
    p.setFont(Gothic(10, false));
    p.setPen(QColor(110, 130, 190));
    p.drawText(QRectF(0, 408, 298, 16), Qt::AlignCenter, QString::fromUtf8("© Tarvelo Bowling Club"));

    // Right half: the menu and the logo.
    p.save();
    p.translate(298, 0);
    RightHalf(p);
    p.restore();
    p.save();
    p.translate(370, 14);
    Logo(p);
    p.restore();
    const char* items[8] = {"FREE GAME",   "STORY MODE", "これができたら10万$", "NET対戦（サーバー）",
                            "NET対戦（クライアント）", "RANKING", "OPTION", "EXIT"};
    for (int i = 0; i < 8; ++i) {
      const QRectF row(333, 115 + 38 * i, 233, 33);
      Plate(p, row.adjusted(0.5, 0.5, -0.5, -0.5), 4, QColor(44, 62, 130, 230), QColor(14, 20, 56, 230),
            QColor(110, 140, 220));
      Caption(p, QString::fromUtf8(items[i]), row);
      out.cells.push_back(row.toRect());
    }
  }
  // The name box wears the normal grey frame, exactly as the game redraws it.
  StampRing(out.image, 32, 12, 233, 33, 234, kGreyRing);
  for (const QRect& r : {QRect(32, 12, 233, 33), QRect(64, 50, 201, 28), QRect(12, 121, 130, 31),
                         QRect(154, 121, 120, 31), QRect(12, 187, 130, 31), QRect(152, 187, 126, 31),
                         QRect(2, 371, 293, 24), QRect(370, 14, 163, 92)})
    out.cells.push_back(r);
  return out;
}

SheetOut PaintRightBack() {
  SheetOut out{NewSheet(300, 428), {}};
  QPainter p(&out.image);
  p.setRenderHint(QPainter::Antialiasing, true);
  RightHalf(p);
  // Faint wells behind the fifteen faces of the select grid.
  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 3; ++k) {
      const QRectF well(15 + 90 * k, 10 + 72 * j, 81, 72);
      p.setPen(QPen(QColor(140, 170, 255, 60), 1));
      p.setBrush(QColor(120, 150, 255, 22));
      p.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
      out.cells.push_back(well.toRect());
    }
  return out;
}

SheetOut PaintLeftBack() {
  SheetOut out{NewSheet(298, 369), {}};
  QPainter p(&out.image);
  p.setRenderHint(QPainter::Antialiasing, true);
  NightBackground(p, QRectF(0, 0, 298, 369), 23);
  for (int s = 0; s < 3; ++s) {
    const double y = 123 * s;
    Plate(p, QRectF(2, y + 1, 294, 120), 6, kPanelTop, kPanelBottom, kPanelEdge);
    // The portrait well: its inside is one flat colour, because the game fills an
    // emptied seat's portrait from a place four pixels up and to the left of it.
    Well(p, QRectF(3, y + 3, 92, 83), 4, kWell, kWellEdge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 40, 86));
    p.drawRect(QRectF(6, y + 6, 86, 77));
    // The text well.
    Well(p, QRectF(95, y + 4, 200, 90), 4, kTextWell, kWellEdge);
    p.setBrush(kTextWell);
    p.drawRect(QRectF(96, y + 5, 198, 88));
    // The speech strip.
    Well(p, QRectF(4, y + 96, 288, 22), 3, kWell, kWellEdge);
    for (const QRect& r : {QRect(10, int(y) + 10, 81, 72), QRect(6, int(y) + 6, 81, 72), QRect(96, int(y) + 5, 198, 88),
                           QRect(4, int(y) + 96, 288, 22)})
      out.cells.push_back(r);
  }
  return out;
}

}  // namespace art
