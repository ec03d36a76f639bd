// The main sprite sheet: pin poses, balls, the empty seat panel with its plates and
// score sheet, roster icons, score-sheet glyphs, the frame stencils and coloured
// frames, and the seat-kind icons. Black is the transparent colour of the pins and
// balls; everything that is copied whole has its own opaque background.
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>

#include "ArtKit.h"
#include "FaceArt.h"
#include "LaneObjects.h"
#include "Sheets.h"
#include "UiStyle.h"

namespace art {
namespace {

using namespace ui;

// --- the seat panel (292 x 117): marker well, name plate, score label, score sheet, speech strip

constexpr int kSheetTop = 36, kMarkTop = 53, kMarkBottom = 71, kSheetBottom = 91;

void PaintSeatPanel(QPainter& p) {
  Plate(p, QRectF(0, 0, 292, 117), 5, kPanelTop, kPanelBottom, kPanelEdge);
  // Marker well (the blank marker is this well with nothing in it).
  Well(p, QRectF(2, 2, 28, 27), 2, kWell, kWellEdge);
  p.fillRect(QRectF(3, 3, 26, 25), QColor(30, 40, 78));
  p.setPen(QPen(QColor(70, 90, 150), 1));
  p.drawLine(QPointF(8, 15.5), QPointF(24, 15.5));
  p.drawLine(QPointF(16, 8), QPointF(16, 23));
  // Name plate and score label: dark glass plates with a metal rim.
  Plate(p, QRectF(35, 1, 139, 31), 4, QColor(150, 160, 190), QColor(60, 66, 96), QColor(220, 228, 255));
  Well(p, QRectF(38, 4, 133, 25), 3, QColor(10, 14, 34), QColor(90, 110, 170));
  Plate(p, QRectF(177, 0, 115, 30), 4, QColor(200, 170, 90), QColor(110, 80, 30), QColor(255, 230, 150));
  Well(p, QRectF(180, 3, 109, 24), 3, QColor(26, 14, 6), QColor(200, 160, 80));

  // Score sheet: a header band with the frame numbers, then the mark and total rows.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(0, kSheetTop, 292, kSheetBottom - kSheetTop + 1), kSheetPaper);
  p.fillRect(QRect(0, kSheetTop, 292, kMarkTop - kSheetTop), kSheetLine);
  p.setPen(kSheetLine);
  // Frame c's marks go to x 28c - 26 and 28c - 13, its running score as far left
  // as 28c - 28: the line between frames runs in the one free column, 28c - 1.
  p.drawLine(0, kSheetTop, 0, kSheetBottom);
  for (int c = 1; c <= 10; ++c) {
    const int x = 28 * c - 28;
    if (c < 10) p.drawLine(x + 27, kSheetTop, x + 27, kSheetBottom);
    // The small box of the second ball.
    const int bx = x + 13;
    p.drawLine(bx, kMarkTop, bx, kMarkBottom);
    p.drawLine(bx, kMarkBottom, c < 10 ? x + 27 : 291, kMarkBottom);
  }
  p.drawLine(278, kMarkTop, 278, kMarkBottom);  // the tenth frame's third box
  p.drawLine(291, kSheetTop, 291, kSheetBottom);
  p.drawLine(0, kSheetBottom, 291, kSheetBottom);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setFont(Gothic(11));
  p.setPen(QColor(230, 236, 255));
  for (int c = 1; c <= 10; ++c) {
    const QRectF box(28 * c - 28, kSheetTop, c < 10 ? 27 : 39, kMarkTop - kSheetTop);
    p.drawText(box, Qt::AlignCenter, QString::number(c));
  }
  // Speech strip.
  Well(p, QRectF(1, 93, 288, 22), 3, kWell, kWellEdge);
}

// --- score-sheet glyphs (11 x 15, on the sheet's paper) ---------------------------------------------

void PaintGlyph(QPainter& p, int c) {
  p.fillRect(QRectF(0, 0, 11, 15), kSheetPaper);
  const QColor ink(30, 34, 60);
  auto text = [&](const QString& s, QColor colour, QRectF box) {
    QPainterPath path = FitPath(TextPath(s, Gothic(40)), box, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
  };
  if (c == 0) {
    text("G", QColor(40, 120, 60), QRectF(1.2, 2, 8.6, 11));
  } else if (c == 1) {
    p.fillRect(QRectF(2, 7, 7, 1.8), ink);
  } else if (c <= 11) {
    // A number is laid digit by digit only 7 or 8 pixels apart, each cell covering
    // the right of the one before: a digit keeps to columns 1..6, so the columns a
    // neighbour covers are plain paper and column 0 keeps two digits apart. All ten
    // share one scale, so a "1" stays a slim stroke in the middle of its place.
    QPainterPath digits, digit;
    for (int d = 0; d <= 9; ++d) {
      const QPainterPath one = TextPath(QString::number(d), Gothic(40));
      digits.addPath(one);
      if (d == c - 2) digit = one;
    }
    // The outline is stroked as well as filled, to keep the small strokes bold.
    const double pen = 0.3;
    const QRectF all = digits.boundingRect(), box(1 + pen / 2, 2 + pen / 2, 6 - pen, 11 - pen);
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / all.width(), box.height() / all.height());
    t.translate(-all.left(), -all.top());
    p.setPen(QPen(ink, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    p.drawPath(t.map(digit));
  } else if (c == 12) {  // spare: the lower right half filled
    QPainterPath tri;
    tri.moveTo(10.5, 0.5);
    tri.lineTo(10.5, 14.5);
    tri.lineTo(0.5, 14.5);
    tri.closeSubpath();
    p.fillPath(tri, QColor(40, 110, 220));
    p.setPen(QPen(QColor(20, 50, 140), 1.2));
    p.drawLine(QPointF(10.5, 0.5), QPointF(0.5, 14.5));
  } else if (c == 13) {  // strike: a bold red cross
    p.setPen(QPen(QColor(130, 10, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 2.5), QPointF(9, 12.5));
    p.drawLine(QPointF(9, 2.5), QPointF(2, 12.5));
    p.setPen(QPen(QColor(240, 40, 40), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 2.5), QPointF(9, 12.5));
    p.drawLine(QPointF(9, 2.5), QPointF(2, 12.5));
  } else {  // a split: the count in a ring
    p.setPen(QPen(QColor(220, 30, 40), 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.6, 2.1, 9.8, 10.8));
    text(QString::number(c - 8), QColor(200, 20, 30), QRectF(3, 4.5, 5, 6));
  }
}

// --- frame stencils and coloured frames -------------------------------------------------------------

enum class FrameKind { Stencil, Red, Grey };

void PaintFrame(QImage& sheet, int x0, int y0, int w, int h, FrameKind kind) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int ring = FrameRing(x, y, w, h);
      QRgb c;
      if (kind == FrameKind::Stencil) c = ring ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      else if (ring == 0) c = qRgb(255, 255, 255);
      else c = kind == FrameKind::Red ? kRedRing[ring] : kGreyRing[ring];
      sheet.setPixel(x0 + x, y0 + y, c);
    }
}

// --- seat-kind icons (46 x 30) ------------------------------------------------------------------------

void PaintSeatKind(QPainter& p, int k) {
  p.fillRect(QRectF(0, 0, 46, 30), kTextWell);
  const QColor top[4] = {QColor(), QColor(80, 160, 255), QColor(255, 140, 60), QColor(90, 210, 120)};
  const QColor bottom[4] = {QColor(), QColor(20, 60, 170), QColor(190, 50, 20), QColor(20, 120, 60)};
  Plate(p, QRectF(1, 2, 44, 26), 6, top[k], bottom[k], QColor(255, 255, 255));
  p.setPen(QPen(QColor(16, 20, 40), 1.0));
  p.setBrush(QColor(255, 255, 255));
  if (k == 1) {  // a person
    p.drawEllipse(QPointF(10, 11), 3.4, 3.4);
    QPainterPath body;
    body.moveTo(3.5, 25);
    body.cubicTo(4, 17, 16, 17, 16.5, 25);
    body.closeSubpath();
    p.drawPath(body);
  } else if (k == 2) {  // a monitor
    p.drawRoundedRect(QRectF(3.5, 7, 14, 11), 1.5, 1.5);
    p.setBrush(QColor(60, 220, 255));
    p.drawRect(QRectF(5.5, 9, 10, 7));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(8, 18, 5, 2.5));
    p.drawRect(QRectF(5.5, 20.5, 10, 2.5));
  } else if (k == 3) {  // the globe
    p.drawEllipse(QPointF(10.5, 15), 7, 7);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10.5, 15), 3, 7);
    p.drawLine(QPointF(3.5, 15), QPointF(17.5, 15));
  }
  const char* label[4] = {"", "YOU", "COM", "NET"};
  QPainterPath t = FitPath(TextPath(label[k], Gothic(40)), QRectF(19.5, 9, 23, 12), true);
  p.setPen(QPen(QColor(16, 20, 40), 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(t);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  p.drawPath(t);
}

}  // namespace

SheetOut PaintEtcSheet() {
  SheetOut out{NewSheet(640, 423), {}};
  QImage& s = out.image;

  // Pin poses.
  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 4; ++k) {
      const int pose = 4 * j + k;
      out.cells.push_back(QRect(1 + 80 * k, 1 + 50 * j, 79, 49));
      if (pose == 0) continue;
      StampKeyed(s, PaintLayer(79, 49, [&](QPainter& p) { PaintPinPose(p, pose); }), 1 + 80 * k, 1 + 50 * j);
      FillEnclosedBlack(s, QRect(1 + 80 * k, 1 + 50 * j, 79, 49));
    }
  // Balls.
  for (int c = 0; c < 15; ++c) {
    const int x = c < 6 ? 47 * c : (c < 12 ? 506 : 459);
    const int y = c < 6 ? 251 : (c < 12 ? 47 * c - 149 : 47 * c - 290);
    out.cells.push_back(QRect(x, y, 47, 47));
    StampKeyed(s, PaintBall(c, 47), x, y);
    FillEnclosedBlack(s, QRect(x, y, 47, 47));
  }

  {
    QPainter p(&s);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The empty seat panel with its plates.
    p.save();
    p.translate(0, 298);
    PaintSeatPanel(p);
    p.restore();
    for (const QRect& r : {QRect(0, 298, 292, 117), QRect(3, 301, 26, 25), QRect(35, 299, 139, 31),
                           QRect(177, 298, 115, 30), QRect(1, 391, 288, 22)})
      out.cells.push_back(r);
    // Roster icons, colour and grey.
    for (int r = 0; r < kCharacters; ++r) {
      p.drawImage(321, 27 * r + 1, FaceIcon(r, 26, 25, false));
      p.drawImage(349, 27 * r + 1, FaceIcon(r, 26, 25, true));
      out.cells.push_back(QRect(321, 27 * r + 1, 26, 25));
      out.cells.push_back(QRect(349, 27 * r + 1, 26, 25));
    }
  }
  // Score-sheet glyphs.
  for (int c = 0; c < 17; ++c) {
    const QImage g = PaintLayer(11, 15, [&](QPainter& p) { PaintGlyph(p, c); }, 6);
    Blend(s, g, 377, 15 * c);
    out.cells.push_back(QRect(377, 15 * c, 11, 15));
  }
  // Frames: the wide ones are one pixel wider than a cell, because the menu reads
  // them from x 390 and the name box from x 389.
  PaintFrame(s, 389, 0, 234, 33, FrameKind::Stencil);
  PaintFrame(s, 389, 33, 234, 33, FrameKind::Red);
  PaintFrame(s, 389, 99, 234, 33, FrameKind::Grey);
  PaintFrame(s, 389, 132, 116, 33, FrameKind::Stencil);
  PaintFrame(s, 389, 165, 116, 33, FrameKind::Red);
  PaintFrame(s, 389, 198, 116, 33, FrameKind::Grey);
  for (int y : {0, 33, 99}) out.cells.push_back(QRect(389, y, 233, 33));
  for (int y : {132, 165, 198}) out.cells.push_back(QRect(389, y, 116, 33));
  // Seat-kind icons. The "none" icon is the corner of the normal button above it
  // (the two cells overlap), so it is left as the button draws it.
  for (int k = 1; k <= 3; ++k) {
    const QImage icon = PaintLayer(46, 30, [&](QPainter& p) { PaintSeatKind(p, k); }, 4);
    Blend(s, icon, 389, 202 + 30 * k);
  }
  for (int k = 0; k <= 3; ++k) out.cells.push_back(QRect(389, 202 + 30 * k, 46, 30));
  return out;
}

}  // namespace art
