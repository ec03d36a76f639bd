/*
 * Paints one bust portrait for a roster index and a FaceLook expression into a painter working in
 * 81 x 77 cell coordinates. Cast turns the index into a Person holding colours, three style enums
 * and head proportions. PaintFace passes it by const reference through a fixed back-to-front run
 * of helpers, so call order is depth order. The style enums choose branches in BackHair,
 * FrontHair, Torso and PaintEyes, while Mouth, BrowsFor and Extras also branch on the index.
 * Helpers that clip or change composition save and restore the painter, and both Dice seeds are
 * fixed, so repeated runs paint identical faces.
 */
#include "FaceArt.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "ArtKit.h"

// Every face is drawn in the 81 x 77 cell: head centred on x 40.5, shoulders along
// the bottom edge. Nothing may reach the cell's last column (x 80), because the boss
// column of the sheet is one pixel narrower than the others.
namespace art {
namespace {

// The mirror axis. Left and right parts are placed at kCx + side * offset with side -1 or 1, so
// one piece of code draws both halves.
constexpr double kCx = 40.5;
// The default outline colour of Draw, also used directly for a few fine strokes.
const QColor kLine(42, 28, 30);

// Selects the hair branch in FrontHair, which handles every value, and in BackHair. In BackHair
// only TwinTails, LongStraight, LongWavy, RibbonLong, Hood, Buns and Ponytail draw anything behind
// the head.
enum Hair { HSpiky, HTwinTails, HSwept, HLongStraight, HBald, HHood, HPompadour, HBuns, HLongWavy, HSidePart,
            HFlatTop, HFrizz, HMaster, HPonytail, HRibbonLong };
// ESmall, ESquint and EGoggle have their own drawing in PaintEyes. The other five go through Eye
// with a lid and slant from PaintEyes's table, and EHidden draws only the eye on the picture's
// left.
enum Eyes { ERound, ESharp, ELidded, ESmall, EGoggle, ESquint, ECold, EHidden };
// Selects the clothing details Torso draws inside the torso outline; every value has its own
// branch.
enum Collar { CBowling, CSailor, CLeather, CBlazer, CTank, CCloak, CGakuran, CQipao, CJabot, CSuit, COveralls,
              CLoud, CRobe, CChangshan, CGown };

// All lengths are cell pixels. Only the six colours and the three styles lack defaults. Cast's
// brace lists fill exactly those, in declaration order, and leave the rest at the values below.
struct Person {
  QColor skin, hair, iris, cloth, cloth2, accent;
  Hair hairStyle;
  Eyes eyeStyle;
  Collar collar;
  double hw = 14.5;     // half width of the head
  double top = 15;      // crown
  double chin = 55;     // chin
  double jaw = 0.35;    // 0 pointed .. 1 square
  double shoulders = 27;
  // eyeX is the distance of each eye centre from kCx. Eye uses eyeW as the eye's half-width and
  // eyeH as the height of the upper curve above eyeY.
  double eyeY = 37, eyeX = 6.6, eyeW = 3.6, eyeH = 3.4;
  // mouthW is a half-width: the mouth shapes span roughly kCx - mouthW to kCx + mouthW.
  double mouthY = 48, mouthW = 3.4;
  // Adds a lash flick and a heavier lid line, makes the brows lighter, and gives a red lip line.
  bool female = false;
  bool thickBrows = false;
  bool blush = false;
  bool bigNose = false;
};

// Maps a roster index to its Person. Assigning a brace list builds a fresh Person, so all member
// defaults are restored first. The single-field overrides after it are the only changes, and an
// override placed before the assignment would be lost. Any index outside 0..13 gets the final
// case.
Person Cast(int r) {
  Person m;
  switch (r) {
    case 0:  // the player's own bowler: a keen young man
      m = {QColor(250, 214, 184), QColor(122, 72, 36), QColor(52, 110, 200), QColor(40, 92, 188), QColor(250, 250, 250),
           QColor(230, 60, 50), HSpiky, ERound, CBowling};
      break;
    case 1:  // a bubbly girl
      m = {QColor(255, 224, 206), QColor(246, 120, 170), QColor(220, 70, 120), QColor(255, 246, 250),
           QColor(250, 130, 170), QColor(255, 240, 90), HTwinTails, ERound, CSailor};
      // Smaller than the default head (hw 14, chin 53) with larger eyes (4.0 x 4.1) and narrower
      // shoulders.
      m.female = true; m.blush = true; m.shoulders = 23; m.hw = 14; m.chin = 53; m.eyeW = 4.0; m.eyeH = 4.1;
      m.mouthW = 2.8; m.top = 16;
      break;
    case 2:  // a cool rocker
      m = {QColor(244, 204, 170), QColor(214, 52, 38), QColor(60, 160, 70), QColor(34, 34, 40), QColor(200, 30, 40),
           QColor(40, 40, 50), HSwept, ESharp, CLeather};
      m.jaw = 0.45;
      break;
    case 3:  // a calculating young woman with glasses
      m = {QColor(252, 222, 204), QColor(38, 44, 84), QColor(90, 60, 150), QColor(36, 48, 100), QColor(255, 255, 255),
           QColor(210, 40, 60), HLongStraight, ERound, CBlazer};
      m.female = true; m.shoulders = 23; m.hw = 14; m.chin = 54; m.eyeW = 3.7; m.eyeH = 3.6; m.mouthW = 2.7;
      break;
    case 4:  // a roaring big man with a beard
      m = {QColor(226, 164, 120), QColor(110, 58, 26), QColor(70, 50, 30), QColor(70, 130, 60), QColor(240, 236, 220),
           QColor(200, 60, 40), HBald, ESmall, CTank};
      // A wider, longer head: hw 18 puts the head between x 22.5 and 58.5, and shoulders 37 make
      // the torso span x 3.5 to 77.5.
      m.hw = 18; m.top = 13; m.chin = 58; m.jaw = 0.85; m.shoulders = 37; m.thickBrows = true; m.mouthW = 5.2;
      m.eyeX = 7.6; m.bigNose = true; m.mouthY = 49;
      break;
    case 5:  // the silent one under a hood
      m = {QColor(214, 206, 214), QColor(58, 54, 70), QColor(150, 40, 60), QColor(60, 46, 84), QColor(34, 28, 46),
           QColor(120, 100, 160), HHood, EHidden, CCloak};
      m.hw = 13.5; m.jaw = 0.2; m.mouthW = 2.4; m.shoulders = 28;
      break;
    case 6:  // a hot-headed delinquent
      m = {QColor(240, 198, 160), QColor(30, 28, 34), QColor(70, 40, 30), QColor(30, 30, 44), QColor(220, 180, 60),
           QColor(250, 250, 250), HPompadour, ESharp, CGakuran};
      m.jaw = 0.55; m.thickBrows = true; m.top = 17;
      break;
    case 7:  // a tough woman, buns and a high collar
      m = {QColor(250, 220, 196), QColor(28, 24, 36), QColor(170, 40, 50), QColor(200, 30, 40), QColor(250, 200, 60),
           QColor(250, 200, 60), HBuns, ESharp, CQipao};
      m.female = true; m.shoulders = 24; m.hw = 14; m.chin = 54; m.mouthW = 2.8;
      break;
    case 8:  // the narcissist with golden locks
      m = {QColor(255, 230, 214), QColor(246, 206, 90), QColor(120, 70, 170), QColor(110, 50, 140), QColor(255, 255, 255),
           QColor(220, 30, 70), HLongWavy, ELidded, CJabot};
      m.hw = 14; m.chin = 55; m.jaw = 0.15; m.mouthW = 2.8; m.shoulders = 25;
      break;
    case 9:  // a polite gentleman
      m = {QColor(240, 206, 178), QColor(140, 132, 128), QColor(70, 90, 70), QColor(70, 72, 84), QColor(255, 255, 255),
           QColor(190, 30, 40), HSidePart, ERound, CSuit};
      m.eyeW = 3.2; m.eyeH = 2.8; m.jaw = 0.55; m.mouthY = 49;
      break;
    case 10:  // the loud giant with a flat-top
      m = {QColor(236, 176, 130), QColor(226, 190, 90), QColor(60, 60, 60), QColor(234, 120, 30), QColor(60, 90, 170),
           QColor(240, 240, 240), HFlatTop, ESmall, COveralls};
      // The widest figure. Shoulders 39 keep the torso between x 1.5 and 79.5, just short of
      // column 80, and chin 59 lowers the neck line to y 64.
      m.hw = 19; m.top = 16; m.chin = 59; m.jaw = 1.0; m.shoulders = 39; m.thickBrows = true; m.mouthW = 5.6;
      m.eyeX = 7.8; m.eyeY = 38; m.mouthY = 50; m.bigNose = true; m.blush = true;
      break;
    case 11:  // the cackling oddball
      m = {QColor(246, 218, 170), QColor(90, 200, 60), QColor(30, 30, 30), QColor(250, 220, 40), QColor(60, 170, 60),
           QColor(240, 60, 160), HFrizz, EGoggle, CLoud};
      m.hw = 13.5; m.chin = 57; m.jaw = 0.1; m.mouthW = 4.2; m.bigNose = true;
      break;
    case 12:  // the old master
      m = {QColor(236, 200, 164), QColor(246, 246, 240), QColor(60, 50, 40), QColor(150, 120, 80), QColor(110, 80, 50),
           QColor(200, 50, 40), HMaster, ESquint, CRobe};
      m.hw = 15; m.top = 15; m.jaw = 0.5; m.mouthW = 2.6; m.bigNose = true;
      break;
    case 13:  // the proud champion
      m = {QColor(238, 210, 186), QColor(22, 20, 30), QColor(190, 150, 40), QColor(30, 26, 40), QColor(200, 160, 60),
           QColor(140, 30, 40), HPonytail, ECold, CChangshan};
      m.jaw = 0.3; m.mouthW = 2.9;
      break;
    default:  // 14, the final boss: a cheerful girl who is the strongest of all
      m = {QColor(255, 230, 220), QColor(200, 186, 246), QColor(230, 40, 120), QColor(250, 250, 255),
           QColor(230, 190, 70), QColor(230, 30, 60), HRibbonLong, ERound, CGown};
      m.female = true; m.blush = true; m.shoulders = 23; m.hw = 14; m.chin = 53; m.eyeW = 4.1; m.eyeH = 4.2;
      m.mouthW = 2.7; m.top = 16;
      break;
  }
  return m;
}

// --- drawing helpers ---------------------------------------------------------------------

void Draw(QPainter& p, const QPainterPath& path, const QBrush& fill, double width = 1.0, QColor line = kLine) {
  // A width of zero or less fills with no outline; otherwise the outline has round caps and joins.
  p.setBrush(fill);
  p.setPen(width > 0 ? QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
  p.drawPath(path);
}

// Outline only. The brush is cleared so an open path is not filled across its two ends.
void Stroke(QPainter& p, const QPainterPath& path, QColor c, double width) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

// A vertical gradient in cell coordinates, from a at row y0 to b at row y1. Beyond those rows the
// end colours continue.
QLinearGradient VGrad(double y0, double y1, QColor a, QColor b) {
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  return g;
}

// rx and ry are radii about the centre, not the size of a bounding box.
QPainterPath Ellipse(double cx, double cy, double rx, double ry) {
  QPainterPath e;
  e.addEllipse(QPointF(cx, cy), rx, ry);
  return e;
}

// Traced clockwise from the crown in six cubic segments. They meet at the temple (widest point, at
// row mid), the jaw corner and the chin. The left half repeats the right with x mirrored as 2 *
// kCx - x.
QPainterPath HeadPath(const Person& m) {
  const double hw = m.hw, top = m.top, chin = m.chin;
  const double mid = top + (chin - top) * 0.5;
  QPainterPath h;
  h.moveTo(kCx, top);
  h.cubicTo(kCx + hw * 0.78, top, kCx + hw, mid - (chin - top) * 0.32, kCx + hw, mid);
  // jaw moves the jaw corner outward and up. With the defaults (hw 14.5, top 15, chin 55, jaw
  // 0.35), mid is 35, jawX about 50.2 and jawY about 47.8. The same head with jaw 1 gives about
  // 53.3 and 46.2.
  const double jawX = kCx + hw * (0.55 + 0.33 * m.jaw);
  const double jawY = chin - (chin - top) * (0.16 + 0.06 * m.jaw);
  h.cubicTo(kCx + hw, mid + 5, kCx + hw * (0.93 + 0.05 * m.jaw), jawY - 4, jawX, jawY);
  h.cubicTo(jawX - hw * 0.18, chin - 1.2 + m.jaw, kCx + 3 + 3 * m.jaw, chin, kCx, chin);
  h.cubicTo(kCx - 3 - 3 * m.jaw, chin, 2 * kCx - jawX + hw * 0.18, chin - 1.2 + m.jaw, 2 * kCx - jawX, jawY);
  h.cubicTo(kCx - hw * (0.93 + 0.05 * m.jaw), jawY - 4, kCx - hw, mid + 5, kCx - hw, mid);
  h.cubicTo(kCx - hw, mid - (chin - top) * 0.32, kCx - hw * 0.78, top, kCx, top);
  h.closeSubpath();
  return h;
}

// s is the shoulder half-width. The sides run down to y 79, below the 77-pixel cell, so the body
// leaves the picture at its bottom edge. The top is a fixed 18-pixel neck line at neckY - 0.5,
// reached by curves from the shoulders.
QPainterPath TorsoPath(double s, double neckY) {
  QPainterPath t;
  t.moveTo(kCx - s, 79);
  t.lineTo(kCx - s, 72);
  t.cubicTo(kCx - s, neckY + 3, kCx - s + 7, neckY, kCx - 9, neckY - 0.5);
  t.lineTo(kCx + 9, neckY - 0.5);
  t.cubicTo(kCx + s - 7, neckY, kCx + s, neckY + 3, kCx + s, 72);
  t.lineTo(kCx + s, 79);
  t.closeSubpath();
  return t;
}

// A cap of hair around the crown with spikes on its outer edge and a fringe of
// teeth over the forehead.
QPainterPath SpikyCap(double cx, double cy, double rx, double ry, int spikes, double spikeLen, double a0, double a1,
                      double fringeY, int teeth, double toothDepth, double lean = 0) {
  // The crown arc runs from angle a0 to a1, in degrees counter-clockwise with y up, over 2 *
  // spikes steps. Odd steps are pushed out by 1 + spikeLen and shifted sideways by lean to form
  // the tips. HSpiky's 195 to -15 with 7 spikes gives 14 steps of 15 degrees each.
  QPainterPath path;
  const int steps = spikes * 2;
  for (int i = 0; i <= steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / steps) * M_PI / 180;
    const double k = (i % 2 == 1) ? 1 + spikeLen : 1.0;
    double x = cx + std::cos(a) * rx * k, y = cy - std::sin(a) * ry * k;
    if (i % 2 == 1) x += lean * spikeLen * rx;
    if (i == 0) path.moveTo(x, y);
    else path.lineTo(x, y);
  }
  // Fringe, from the right temple back to the left.
  const double right = cx + std::cos(a1 * M_PI / 180) * rx, left = cx + std::cos(a0 * M_PI / 180) * rx;
  // Even fringe points sit on fringeY and odd ones toothDepth lower, while the sine term lifts the
  // middle by at most 0.75. The arc ended on an even, unspiked step, so the fringe starts directly
  // below it at the same x.
  for (int i = 0; i <= teeth * 2; ++i) {
    const double t = double(i) / (teeth * 2);
    const double x = right + (left - right) * t;
    const double y = fringeY + ((i % 2 == 1) ? toothDepth : 0) - 2.5 * std::sin(t * M_PI) * 0.3;
    path.lineTo(x, y);
  }
  path.closeSubpath();
  return path;
}

// The shine arc is clipped to the hair shape so it never spills past it. It is 30% toward white at
// alpha 170.
void HairShine(QPainter& p, const QPainterPath& clip, double cx, double y, double rx, QColor hair) {
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  QPainterPath band;
  band.moveTo(cx - rx, y + 2);
  band.cubicTo(cx - rx * 0.5, y - 1.5, cx + rx * 0.5, y - 1.5, cx + rx, y + 2);
  QColor shine = Shade(hair, 1.3);
  shine.setAlpha(170);
  Stroke(p, band, shine, 1.0);
  p.restore();
}

// Light at the top (18% toward white) to dark at the bottom (channels times 0.82), over rows y0 to
// y1.
QBrush HairBrush(const Person& m, double y0, double y1) {
  return QBrush(VGrad(y0, y1, Shade(m.hair, 1.18), Shade(m.hair, 0.82)));
}

// --- hair, behind the head ---------------------------------------------------------------

void BackHair(QPainter& p, const Person& m, int r) {
  // PaintFace draws this first, so the head and torso cover whatever lies behind them. The
  // gradient runs from above the crown to the bottom of the cell because these shapes fall to the
  // shoulders.
  const QBrush hb = HairBrush(m, m.top - 4, 77);
  switch (m.hairStyle) {
    case HTwinTails: {
      for (int side : {-1, 1}) {
        QPainterPath tail;
        const double x0 = kCx + side * (m.hw - 1);
        tail.moveTo(x0, m.top + 8);
        // Each tail leaves the head near the temple, swings out up to 19 pixels beyond its start
        // and curls back in at y 66, by the shoulders.
        tail.cubicTo(x0 + side * 14, m.top + 6, x0 + side * 19, m.top + 30, x0 + side * 13, 66);
        tail.cubicTo(x0 + side * 11, 70, x0 + side * 8, 64, x0 + side * 9, 58);
        tail.cubicTo(x0 + side * 10, 44, x0 + side * 6, 28, x0, m.top + 17);
        tail.closeSubpath();
        Draw(p, tail, hb);
        QPainterPath strand;
        strand.moveTo(x0 + side * 5, m.top + 12);
        strand.cubicTo(x0 + side * 13, m.top + 22, x0 + side * 13, 52, x0 + side * 11, 62);
        Stroke(p, strand, Shade(m.hair, 0.75), 0.7);
      }
      break;
    }
    case HLongStraight: {
      QPainterPath back;
      back.moveTo(kCx - m.hw - 2, m.top + 14);
      back.cubicTo(kCx - m.hw - 5, m.top - 2, kCx + m.hw + 5, m.top - 2, kCx + m.hw + 2, m.top + 14);
      back.lineTo(kCx + m.hw + 4, 70);
      back.lineTo(kCx - m.hw - 4, 70);
      back.closeSubpath();
      Draw(p, back, hb);
      break;
    }
    case HLongWavy: {
      QPainterPath back;
      back.moveTo(kCx - m.hw - 1, m.top + 10);
      back.cubicTo(kCx - m.hw - 8, m.top + 20, kCx - m.hw - 3, m.top + 34, kCx - m.hw - 9, 52);
      back.cubicTo(kCx - m.hw - 13, 60, kCx - m.hw - 6, 68, kCx - m.hw - 10, 74);
      back.lineTo(kCx + m.hw + 10, 74);
      back.cubicTo(kCx + m.hw + 6, 68, kCx + m.hw + 13, 60, kCx + m.hw + 9, 52);
      back.cubicTo(kCx + m.hw + 3, m.top + 34, kCx + m.hw + 8, m.top + 20, kCx + m.hw + 1, m.top + 10);
      back.closeSubpath();
      Draw(p, back, hb);
      for (int side : {-1, 1}) {
        QPainterPath curl;
        curl.moveTo(kCx + side * (m.hw + 2), m.top + 22);
        curl.cubicTo(kCx + side * (m.hw + 9), 46, kCx + side * (m.hw + 2), 56, kCx + side * (m.hw + 7), 70);
        Stroke(p, curl, Shade(m.hair, 0.7), 0.7);
      }
      break;
    }
    case HRibbonLong: {
      // Long hair that flares into big waves over the shoulders.
      for (int side : {-1, 1}) {
        QPainterPath lock;
        const double x0 = kCx + side * (m.hw - 2);
        lock.moveTo(x0, m.top + 4);
        lock.cubicTo(x0 + side * 12, m.top + 6, x0 + side * 8, m.top + 26, x0 + side * 15, 44);
        lock.cubicTo(x0 + side * 21, 52, x0 + side * 12, 58, x0 + side * 19, 68);
        lock.cubicTo(x0 + side * 16, 72, x0 + side * 12, 70, x0 + side * 10, 66);
        lock.cubicTo(x0 + side * 12, 74, x0 + side * 6, 74, x0 + side * 4, 70);
        lock.lineTo(x0, 56);
        lock.closeSubpath();
        Draw(p, lock, hb);
        QPainterPath s;
        s.moveTo(x0 + side * 5, m.top + 10);
        s.cubicTo(x0 + side * 6, m.top + 28, x0 + side * 15, 48, x0 + side * 13, 64);
        Stroke(p, s, Shade(m.hair, 0.72), 0.7);
        QPainterPath s2;
        s2.moveTo(x0 + side * 3, m.top + 20);
        s2.cubicTo(x0 + side * 6, 46, x0 + side * 5, 58, x0 + side * 8, 68);
        Stroke(p, s2, Shade(m.hair, 1.25), 0.7);
      }
      break;
    }
    case HHood: {
      QPainterPath hood;
      hood.moveTo(kCx - m.hw - 7, 66);
      hood.cubicTo(kCx - m.hw - 10, m.top + 6, kCx - m.hw + 2, m.top - 6, kCx, m.top - 6);
      hood.cubicTo(kCx + m.hw - 2, m.top - 6, kCx + m.hw + 10, m.top + 6, kCx + m.hw + 7, 66);
      hood.closeSubpath();
      // The hood takes the clothing colour rather than the hair, shaded from 25% toward white at
      // the top to 0.7 at y 66.
      Draw(p, hood, QBrush(VGrad(m.top - 6, 66, Shade(m.cloth, 1.25), Shade(m.cloth, 0.7))));
      break;
    }
    case HBuns: {
      for (int side : {-1, 1}) {
        // The buns are centred on the head's sides just above the crown. The inner ring, 60%
        // toward white, marks the coil.
        const QPainterPath bun = Ellipse(kCx + side * (m.hw - 1), m.top + 1, 7, 6.5);
        Draw(p, bun, hb);
        Stroke(p, Ellipse(kCx + side * (m.hw - 1), m.top + 1, 4, 3.5), Shade(m.hair, 1.6), 0.6);
      }
      break;
    }
    case HPonytail: {
      QPainterPath tail;
      tail.moveTo(kCx + m.hw - 4, m.top + 6);
      tail.cubicTo(kCx + m.hw + 12, m.top + 2, kCx + m.hw + 16, m.top + 26, kCx + m.hw + 10, 56);
      tail.cubicTo(kCx + m.hw + 8, 50, kCx + m.hw + 6, m.top + 20, kCx + m.hw - 1, m.top + 14);
      tail.closeSubpath();
      Draw(p, tail, hb);
      break;
    }
    default:
      break;
  }
  (void)r;
}

// --- clothes -------------------------------------------------------------------------------

void Torso(QPainter& p, const Person& m) {
  // The neck line sits 5 below the chin, at 60 with the default chin of 55.
  const double neckY = m.chin + 5;
  const QPainterPath torso = TorsoPath(m.shoulders, neckY);
  Draw(p, torso, QBrush(VGrad(neckY, 77, Shade(m.cloth, 1.15), Shade(m.cloth, 0.78))));
  p.save();
  // Clipping to the torso keeps every collar detail inside the body shape, including details whose
  // coordinates reach past it.
  p.setClipPath(torso);
  switch (m.collar) {
    case CBowling: {  // two-tone bowling shirt with a white collar
      for (int side : {-1, 1}) {
        QPainterPath panel;
        // An accent panel on each side, 12 to 19 pixels from kCx, and a collar flap from the
        // centre up to the shoulder line.
        panel.addRect(kCx + side * 12 - (side < 0 ? 7 : 0), neckY, 7, 20);
        p.fillPath(panel, m.accent);
        QPainterPath flap;
        flap.moveTo(kCx, neckY + 8);
        flap.lineTo(kCx + side * 9, neckY - 1);
        flap.lineTo(kCx + side * 12, neckY + 4);
        flap.closeSubpath();
        Draw(p, flap, QBrush(m.cloth2), 0.7);
      }
      QPainterPath vee;
      vee.moveTo(kCx - 4, neckY - 1);
      vee.lineTo(kCx, neckY + 8);
      vee.lineTo(kCx + 4, neckY - 1);
      // The skin-coloured vee is drawn last so the collar opens at the throat over the flaps.
      Draw(p, vee, QBrush(m.skin), 0.6);
      break;
    }
    case CSailor: {
      QPainterPath collar;
      collar.moveTo(kCx - 15, neckY - 1);
      collar.lineTo(kCx + 15, neckY - 1);
      collar.lineTo(kCx + 20, neckY + 8);
      collar.lineTo(kCx, neckY + 13);
      collar.lineTo(kCx - 20, neckY + 8);
      collar.closeSubpath();
      Draw(p, collar, QBrush(m.cloth2), 0.7);
      QPainterPath vee;
      vee.moveTo(kCx - 6, neckY - 1);
      vee.lineTo(kCx, neckY + 9);
      vee.lineTo(kCx + 6, neckY - 1);
      Draw(p, vee, QBrush(m.cloth), 0.6);
      QPainterPath bow;
      bow.moveTo(kCx, neckY + 9);
      bow.lineTo(kCx - 5, neckY + 6);
      bow.lineTo(kCx - 5, neckY + 12);
      bow.closeSubpath();
      bow.moveTo(kCx, neckY + 9);
      bow.lineTo(kCx + 5, neckY + 6);
      bow.lineTo(kCx + 5, neckY + 12);
      bow.closeSubpath();
      // The bow takes the accent colour, except that an accent equal to this yellow gets pink
      // instead.
      Draw(p, bow, QBrush(m.accent == QColor(255, 240, 90) ? QColor(230, 60, 90) : m.accent), 0.6);
      Draw(p, Ellipse(kCx, neckY + 9, 1.5, 1.5), QBrush(QColor(230, 60, 90)), 0.5);
      break;
    }
    case CLeather: {
      QPainterPath shirt;
      shirt.moveTo(kCx - 8, neckY - 1);
      shirt.lineTo(kCx + 8, neckY - 1);
      shirt.lineTo(kCx + 5, 78);
      shirt.lineTo(kCx - 5, 78);
      shirt.closeSubpath();
      Draw(p, shirt, QBrush(m.cloth2), 0.6);
      for (int side : {-1, 1}) {
        QPainterPath lapel;
        lapel.moveTo(kCx + side * 8, neckY - 2);
        lapel.lineTo(kCx + side * 16, neckY - 1);
        lapel.lineTo(kCx + side * 7, 76);
        lapel.closeSubpath();
        Draw(p, lapel, QBrush(Shade(m.cloth, 1.35)), 0.6);
      }
      Draw(p, Ellipse(kCx - 20, neckY + 10, 1.1, 1.1), QBrush(QColor(220, 220, 230)), 0.4);
      Draw(p, Ellipse(kCx + 20, neckY + 10, 1.1, 1.1), QBrush(QColor(220, 220, 230)), 0.4);
      break;
    }
    case CBlazer: {
      QPainterPath shirt;
      shirt.moveTo(kCx - 7, neckY - 1);
      shirt.lineTo(kCx + 7, neckY - 1);
      shirt.lineTo(kCx + 3, 78);
      shirt.lineTo(kCx - 3, 78);
      shirt.closeSubpath();
      Draw(p, shirt, QBrush(m.cloth2), 0.6);
      QPainterPath ribbon;
      ribbon.moveTo(kCx, neckY + 2);
      ribbon.lineTo(kCx - 5, neckY);
      ribbon.lineTo(kCx - 5, neckY + 5);
      ribbon.closeSubpath();
      ribbon.moveTo(kCx, neckY + 2);
      ribbon.lineTo(kCx + 5, neckY);
      ribbon.lineTo(kCx + 5, neckY + 5);
      ribbon.closeSubpath();
      Draw(p, ribbon, QBrush(m.accent), 0.6);
      for (int side : {-1, 1}) {
        QPainterPath lapel;
        lapel.moveTo(kCx + side * 7, neckY - 1);
        lapel.lineTo(kCx + side * 13, neckY);
        lapel.lineTo(kCx + side * 4, 76);
        lapel.closeSubpath();
        Draw(p, lapel, QBrush(Shade(m.cloth, 1.3)), 0.6);
      }
      break;
    }
    case CTank: {
      QPainterPath chest;
      chest.moveTo(kCx - 18, neckY - 1);
      chest.cubicTo(kCx - 12, neckY + 10, kCx + 12, neckY + 10, kCx + 18, neckY - 1);
      chest.lineTo(kCx + 18, 80);
      chest.lineTo(kCx - 18, 80);
      chest.closeSubpath();
      // Bare shoulders: skin everywhere, the vest in the middle.
      p.fillPath(TorsoPath(m.shoulders, neckY), QBrush(VGrad(neckY, 77, m.skin, Shade(m.skin, 0.82))));
      QPainterPath vest;
      vest.moveTo(kCx - 22, neckY - 1);
      vest.lineTo(kCx - 15, neckY - 1);
      vest.cubicTo(kCx - 10, neckY + 9, kCx + 10, neckY + 9, kCx + 15, neckY - 1);
      vest.lineTo(kCx + 22, neckY - 1);
      vest.lineTo(kCx + 25, 80);
      vest.lineTo(kCx - 25, 80);
      vest.closeSubpath();
      Draw(p, vest, QBrush(VGrad(neckY, 77, Shade(m.cloth, 1.1), Shade(m.cloth, 0.8))), 0.8);
      for (int side : {-1, 1}) {
        QPainterPath muscle;
        muscle.moveTo(kCx + side * 27, neckY + 6);
        muscle.cubicTo(kCx + side * 31, neckY + 9, kCx + side * 33, neckY + 14, kCx + side * 33, 78);
        Stroke(p, muscle, Shade(m.skin, 0.7), 0.7);
      }
      break;
    }
    case CCloak: {
      QPainterPath clasp;
      for (int side : {-1, 1}) {
        QPainterPath fold;
        fold.moveTo(kCx + side * 6, neckY);
        fold.cubicTo(kCx + side * 9, neckY + 8, kCx + side * 6, 70, kCx + side * 10, 78);
        Stroke(p, fold, Shade(m.cloth, 0.6), 0.8);
      }
      Draw(p, Ellipse(kCx, neckY + 3, 2.6, 2.6), QBrush(m.accent), 0.6);
      break;
    }
    case CGakuran: {
      QPainterPath band;
      band.addRect(kCx - 9, neckY - 2, 18, 5);
      Draw(p, band, QBrush(Shade(m.cloth, 1.25)), 0.7);
      QPainterPath line;
      line.moveTo(kCx, neckY + 3);
      line.lineTo(kCx, 78);
      Stroke(p, line, Shade(m.cloth, 0.5), 0.8);
      // Three buttons 6 pixels apart down the centre seam, starting 7 below the neck line.
      for (int i = 0; i < 3; ++i) Draw(p, Ellipse(kCx, neckY + 7 + 6 * i, 1.3, 1.3), QBrush(m.cloth2), 0.4);
      break;
    }
    case CQipao: {
      QPainterPath band;
      band.addRoundedRect(kCx - 9, neckY - 3, 18, 5.5, 1.5, 1.5);
      Draw(p, band, QBrush(m.cloth), 0.7);
      Stroke(p, [&] {
        QPainterPath trim;
        trim.moveTo(kCx - 9, neckY + 2.5);
        trim.lineTo(kCx + 9, neckY + 2.5);
        trim.moveTo(kCx + 1, neckY + 2.5);
        trim.cubicTo(kCx + 6, neckY + 6, kCx + 12, neckY + 8, kCx + 20, neckY + 8);
        return trim;
      }(), m.cloth2, 1.0);
      Draw(p, Ellipse(kCx + 6, neckY + 5.5, 1.2, 1.2), QBrush(m.cloth2), 0.4);
      // Four small swirls, one every 9 pixels from kCx - 16, alternating between 12 and 16 below
      // the neck line.
      for (int i = 0; i < 4; ++i)
        Stroke(p, [&] {
          QPainterPath swirl;
          swirl.addEllipse(QPointF(kCx - 16 + i * 9 - (i > 1 ? 0 : 0), neckY + 12 + (i % 2) * 4), 2.0, 1.4);
          return swirl;
        }(), Shade(m.cloth2, 0.95), 0.5);
      break;
    }
    case CJabot: {
      QPainterPath shirt;
      shirt.moveTo(kCx - 8, neckY - 1);
      shirt.lineTo(kCx + 8, neckY - 1);
      shirt.lineTo(kCx + 7, 78);
      shirt.lineTo(kCx - 7, 78);
      shirt.closeSubpath();
      Draw(p, shirt, QBrush(m.cloth2), 0.6);
      for (int i = 0; i < 3; ++i) {
        QPainterPath frill;
        const double y = neckY + 2 + i * 4.5;
        frill.moveTo(kCx - 6 + i, y);
        frill.cubicTo(kCx - 3, y + 4, kCx + 3, y + 4, kCx + 6 - i, y);
        frill.cubicTo(kCx + 3, y + 2, kCx - 3, y + 2, kCx - 6 + i, y);
        Draw(p, frill, QBrush(QColor(255, 250, 250)), 0.6);
      }
      Draw(p, Ellipse(kCx, neckY + 1.5, 1.8, 1.8), QBrush(m.accent), 0.5);
      break;
    }
    case CSuit: {
      QPainterPath shirt;
      shirt.moveTo(kCx - 7, neckY - 1);
      shirt.lineTo(kCx + 7, neckY - 1);
      shirt.lineTo(kCx + 2, 78);
      shirt.lineTo(kCx - 2, 78);
      shirt.closeSubpath();
      Draw(p, shirt, QBrush(m.cloth2), 0.6);
      for (int side : {-1, 1}) {
        QPainterPath lapel;
        lapel.moveTo(kCx + side * 7, neckY - 1);
        lapel.lineTo(kCx + side * 14, neckY + 2);
        lapel.lineTo(kCx + side * 10, neckY + 6);
        lapel.lineTo(kCx + side * 13, neckY + 8);
        lapel.lineTo(kCx + side * 2.5, 78);
        lapel.closeSubpath();
        Draw(p, lapel, QBrush(Shade(m.cloth, 1.2)), 0.6);
      }
      QPainterPath bow;
      bow.moveTo(kCx, neckY + 1.5);
      bow.lineTo(kCx - 5, neckY - 1);
      bow.lineTo(kCx - 5, neckY + 4);
      bow.closeSubpath();
      bow.moveTo(kCx, neckY + 1.5);
      bow.lineTo(kCx + 5, neckY - 1);
      bow.lineTo(kCx + 5, neckY + 4);
      bow.closeSubpath();
      Draw(p, bow, QBrush(m.accent), 0.6);
      Draw(p, Ellipse(kCx, neckY + 1.5, 1.3, 1.3), QBrush(Shade(m.accent, 0.8)), 0.4);
      break;
    }
    case COveralls: {
      // A white vest under orange overalls with blue straps.
      QPainterPath vest;
      vest.moveTo(kCx - 14, neckY - 1);
      vest.cubicTo(kCx - 8, neckY + 6, kCx + 8, neckY + 6, kCx + 14, neckY - 1);
      vest.lineTo(kCx + 16, 80);
      vest.lineTo(kCx - 16, 80);
      vest.closeSubpath();
      Draw(p, vest, QBrush(m.accent), 0.6);
      QPainterPath bib;
      // A 24 x 20 bib starting 9 below the neck line. The straps are drawn after it so they lie
      // over its top corners.
      bib.addRect(kCx - 12, neckY + 9, 24, 20);
      Draw(p, bib, QBrush(Shade(m.cloth, 1.05)), 0.7);
      for (int side : {-1, 1}) {
        QPainterPath strap;
        strap.moveTo(kCx + side * 10, neckY + 11);
        strap.lineTo(kCx + side * 20, neckY - 1);
        strap.lineTo(kCx + side * 25, neckY + 1);
        strap.lineTo(kCx + side * 14, neckY + 12);
        strap.closeSubpath();
        Draw(p, strap, QBrush(m.cloth2), 0.6);
        Draw(p, Ellipse(kCx + side * 11, neckY + 11, 1.6, 1.6), QBrush(QColor(240, 210, 80)), 0.5);
      }
      break;
    }
    case CLoud: {
      for (int i = -3; i <= 3; ++i) {
        QPainterPath stripe;
        // Seven stripes 5 wide and 10 apart, centred from kCx - 30 to kCx + 30. They are painted
        // before the accent flaps, which cover their tops at the collar.
        stripe.addRect(kCx + i * 10 - 2.5, neckY - 2, 5, 22);
        p.fillPath(stripe, m.cloth2);
      }
      for (int side : {-1, 1}) {
        QPainterPath flap;
        flap.moveTo(kCx, neckY + 6);
        flap.lineTo(kCx + side * 10, neckY - 2);
        flap.lineTo(kCx + side * 14, neckY + 5);
        flap.closeSubpath();
        Draw(p, flap, QBrush(m.accent), 0.7);
      }
      break;
    }
    case CRobe: {
      // Each lapel starts on its own side of the neck and ends on the other side at the bottom, so
      // the two cross. The right-hand one is lighter and drawn second, so it lies on top.
      for (int side : {-1, 1}) {
        QPainterPath lap;
        lap.moveTo(kCx + side * 9, neckY - 1);
        lap.lineTo(kCx - side * 6, 78);
        lap.lineTo(kCx - side * 1, 78);
        lap.lineTo(kCx + side * 13, neckY);
        lap.closeSubpath();
        Draw(p, lap, QBrush(side < 0 ? m.cloth2 : Shade(m.cloth2, 1.2)), 0.6);
      }
      break;
    }
    case CChangshan: {
      QPainterPath band;
      band.addRoundedRect(kCx - 8, neckY - 3, 16, 5.5, 1.2, 1.2);
      Draw(p, band, QBrush(m.cloth), 0.7);
      QPainterPath trim;
      trim.moveTo(kCx - 8, neckY + 2.4);
      trim.lineTo(kCx + 8, neckY + 2.4);
      trim.moveTo(kCx, neckY + 2.4);
      // The trim runs from the collar band's middle down to y 78, past the bottom of the cell,
      // like a side-fastening front.
      trim.cubicTo(kCx + 5, neckY + 6, kCx + 10, neckY + 7, kCx + 12, 78);
      Stroke(p, trim, m.cloth2, 1.0);
      for (int i = 0; i < 3; ++i) {
        QPainterPath knot;
        knot.moveTo(kCx + 4 + i * 2.5, neckY + 7 + i * 5);
        knot.lineTo(kCx + 10 + i * 2.5, neckY + 7 + i * 5);
        Stroke(p, knot, m.cloth2, 1.0);
      }
      // A dragon's curl embroidered on the chest.
      QPainterPath curl;
      // The curl sits low on the picture's left, between y 66 and 76.
      curl.moveTo(kCx - 22, 74);
      curl.cubicTo(kCx - 22, 66, kCx - 12, 66, kCx - 13, 72);
      curl.cubicTo(kCx - 14, 76, kCx - 18, 74, kCx - 17, 71);
      Stroke(p, curl, m.accent, 1.0);
      break;
    }
    case CGown: {
      QPainterPath collar;
      collar.moveTo(kCx - 10, neckY - 4);
      collar.lineTo(kCx - 16, neckY - 1);
      collar.lineTo(kCx - 12, neckY + 6);
      collar.lineTo(kCx, neckY + 12);
      collar.lineTo(kCx + 12, neckY + 6);
      collar.lineTo(kCx + 16, neckY - 1);
      collar.lineTo(kCx + 10, neckY - 4);
      collar.lineTo(kCx, neckY + 4);
      collar.closeSubpath();
      // The collar shades from gold at its top points to cloth2 at its lowest point, 12 below the
      // neck line.
      Draw(p, collar, QBrush(VGrad(neckY - 4, neckY + 12, QColor(255, 230, 140), m.cloth2)), 0.7);
      QPainterPath gem;
      gem.moveTo(kCx, neckY + 5);
      gem.lineTo(kCx + 3, neckY + 8.5);
      gem.lineTo(kCx, neckY + 12);
      gem.lineTo(kCx - 3, neckY + 8.5);
      gem.closeSubpath();
      Draw(p, gem, QBrush(VGrad(neckY + 5, neckY + 12, QColor(255, 120, 150), m.accent)), 0.5);
      break;
    }
  }
  p.restore();
  // Stroked after the clip is restored, so the torso edge lies over every detail drawn inside it.
  Draw(p, torso, Qt::NoBrush, 1.0);
}

// --- head -----------------------------------------------------------------------------------

void Neck(QPainter& p, const Person& m) {
  QPainterPath neck;
  // The neck half-width is 0.36 of hw, about 5.2 by default. The neck runs from 8 above to 8 below
  // the chin and is drawn before the head, so the head hides its top.
  const double w = m.hw * 0.36;
  neck.addRect(kCx - w, m.chin - 8, 2 * w, 16);
  Draw(p, neck, QBrush(m.skin), 0.9);
  // A shade band under the jaw, from chin - 4 down to a curve whose middle reaches chin + 2.
  QPainterPath shadow;
  shadow.moveTo(kCx - w, m.chin - 1);
  shadow.cubicTo(kCx - w * 0.5, m.chin + 3, kCx + w * 0.5, m.chin + 3, kCx + w, m.chin - 1);
  shadow.lineTo(kCx + w, m.chin - 4);
  shadow.lineTo(kCx - w, m.chin - 4);
  shadow.closeSubpath();
  p.fillPath(shadow, Shade(m.skin, 0.8));
}

void Ears(QPainter& p, const Person& m) {
  for (int side : {-1, 1}) {
    // The ears sit half a pixel inside the head edge, 1.5 below the eye line. They are drawn
    // before the head, whose fill hides their inner half.
    const double x = kCx + side * (m.hw - 0.5), y = m.eyeY + 1.5;
    Draw(p, Ellipse(x, y, 2.6, 4.2), QBrush(m.skin), 0.9);
    QPainterPath inner;
    inner.moveTo(x - side * 0.2, y - 2.2);
    inner.cubicTo(x + side * 1.4, y - 1, x + side * 1.4, y + 1.5, x, y + 2.4);
    Stroke(p, inner, Shade(m.skin, 0.7), 0.6);
  }
}

void HeadShading(QPainter& p, const Person& m, const QPainterPath& head) {
  p.save();
  // The clip limits the cheek shade and the blush to the face, even though both are filled over
  // larger areas.
  p.setClipPath(head, Qt::IntersectClip);
  // Light from the upper left: a soft shade down the right cheek.
  QPainterPath cheek;
  cheek.moveTo(kCx + m.hw + 1, m.top + 6);
  cheek.cubicTo(kCx + m.hw - 5, m.eyeY, kCx + m.hw - 4, m.chin - 8, kCx + 2, m.chin + 1);
  cheek.lineTo(kCx + m.hw + 2, m.chin + 2);
  cheek.closeSubpath();
  p.fillPath(cheek, Shade(m.skin, 0.9));
  if (m.blush) {
    // The blush spots are radial gradients of radius 4, centred 6 below each eye and 1 further
    // out, fading to transparent. The whole cell is filled, but only the clipped head shows them.
    QRadialGradient g1(QPointF(kCx - m.eyeX - 1, m.eyeY + 6), 4);
    g1.setColorAt(0, QColor(255, 120, 140, 150));
    g1.setColorAt(1, QColor(255, 120, 140, 0));
    p.fillRect(QRectF(0, 0, 81, 77), g1);
    QRadialGradient g2(QPointF(kCx + m.eyeX + 1, m.eyeY + 6), 4);
    g2.setColorAt(0, QColor(255, 120, 140, 150));
    g2.setColorAt(1, QColor(255, 120, 140, 0));
    p.fillRect(QRectF(0, 0, 81, 77), g2);
  }
  p.restore();
}

// One eye; side -1 is the eye on the picture's left. lid 0 open .. 1 shut.
void Eye(QPainter& p, const Person& m, int side, double lid, bool glow, double slant) {
  // The eye corners sit at x plus or minus eyeW. slant lifts the outer corner by slant and drops
  // the inner one by 0.3 * slant. lid lowers the top of the upper curve from eyeY - eyeH toward
  // eyeY. Default eyes with lid 0.2 peak at 37 - 2.72 = 34.28.
  const double x = kCx + side * m.eyeX, y = m.eyeY;
  const double w = m.eyeW, h = m.eyeH;
  const double outerY = y - slant, innerY = y + slant * 0.3;
  const double xIn = x - side * w, xOut = x + side * w;
  const double topY = y - h * (1 - lid);
  QPainterPath eye;
  eye.moveTo(xIn, innerY);
  eye.cubicTo(xIn + side * w * 0.4, topY, xOut - side * w * 0.5, topY, xOut, outerY);
  eye.cubicTo(xOut - side * w * 0.4, y + h * 0.95, xIn + side * w * 0.4, y + h * 0.95, xIn, innerY);
  eye.closeSubpath();
  p.fillPath(eye, QColor(255, 255, 255));
  p.save();
  p.setClipPath(eye, Qt::IntersectClip);
  // The iris radius is 0.78 of the smaller of eyeW and eyeH, 2.65 for the defaults. Iris, pupil
  // and highlight are clipped to the white, so a lowered lid cuts them off.
  const double ir = std::min(w, h) * 0.78;
  // glow, used for the boss look, turns the iris red and the pupil pale yellow.
  const QColor iris = glow ? QColor(240, 40, 40) : m.iris;
  QRadialGradient g(QPointF(x, y + 0.3 + ir * 0.3), ir * 1.2);
  g.setColorAt(0, Shade(iris, 1.35));
  g.setColorAt(1, Shade(iris, 0.6));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(x, y + 0.3), ir, ir * 1.15);
  p.setBrush(glow ? QColor(255, 230, 120) : QColor(24, 20, 26));
  p.drawEllipse(QPointF(x, y + 0.5), ir * 0.45, ir * 0.55);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(x - ir * 0.35, y - ir * 0.35), ir * 0.32, ir * 0.32);
  p.restore();
  // Upper lid line, heavier for the women with lashes.
  QPainterPath upper;
  // The lid line repeats the white's upper curve so it lies exactly on its edge.
  upper.moveTo(xIn, innerY);
  upper.cubicTo(xIn + side * w * 0.4, topY, xOut - side * w * 0.5, topY, xOut, outerY);
  if (m.female) upper.lineTo(xOut + side * 1.2, outerY - 1.2);
  Stroke(p, upper, QColor(30, 20, 24), m.female ? 1.3 : 1.1);
  QPainterPath lower;
  lower.moveTo(xOut - side * w * 0.2, y + h * 0.72);
  lower.cubicTo(x + side * w * 0.2, y + h * 0.95, x - side * w * 0.3, y + h * 0.9, x - side * w * 0.5, y + h * 0.78);
  Stroke(p, lower, QColor(90, 60, 60), 0.5);
}

void Brows(QPainter& p, const Person& m, double inner, double outerLift) {
  // A bald head gives no hair colour to match, so a fixed brown is used.
  const QColor c = m.hairStyle == HBald ? QColor(100, 60, 30) : Shade(m.hair, 0.8);
  for (int side : {-1, 1}) {
    // The brows sit 2.6 above the top of the eye, at y 31 with the defaults. A positive inner
    // lowers the inner end into a frown, and outerLift raises the outer end.
    const double x = kCx + side * m.eyeX, y = m.eyeY - m.eyeH - 2.6;
    QPainterPath b;
    b.moveTo(x - side * (m.eyeW + 0.6), y + inner);
    b.cubicTo(x - side * 1, y - 1.2 + inner * 0.4, x + side * 1.5, y - 1.3 - outerLift * 0.5, x + side * (m.eyeW + 1), y + 0.4 - outerLift);
    // Thick brows are 2.0 wide, women's 0.8, everyone else's 1.2.
    Stroke(p, b, c, m.thickBrows ? 2.0 : (m.female ? 0.8 : 1.2));
  }
}

void Nose(QPainter& p, const Person& m) {
  // Halfway between the eye and mouth lines plus 0.5: 43 for the defaults of 37 and 48.
  const double y = (m.eyeY + m.mouthY) / 2 + 0.5;
  if (m.bigNose) {
    QPainterPath n;
    n.moveTo(kCx - 2.5, y + 1.5);
    n.cubicTo(kCx - 3.5, y + 3.5, kCx + 3.5, y + 3.5, kCx + 2.5, y + 1.5);
    Stroke(p, n, Shade(m.skin, 0.6), 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(m.skin, 1.2));
    p.drawEllipse(QPointF(kCx - 0.8, y), 1.0, 0.8);
    return;
  }
  QPainterPath n;
  n.moveTo(kCx + 0.6, y - 2.5);
  n.lineTo(kCx + 1.3, y + 1.2);
  n.lineTo(kCx - 0.4, y + 1.6);
  Stroke(p, n, Shade(m.skin, 0.65), 0.6);
}

// The mouth shapes that carry the expressions.
void Mouth(QPainter& p, const Person& m, FaceLook look, int r) {
  const double y = m.mouthY, w = m.mouthW;
  // Women get a red lip line; men get a darker tone of their skin.
  const QColor lip = m.female ? QColor(200, 70, 80) : Shade(m.skin, 0.55);
  const QColor inside(120, 28, 40), tongue(230, 100, 110);
  switch (look) {
    case FaceLook::TalkA: {
      // Characters 4, 6, 10 and 11 shout, so their open mouth is 10% wider and deeper. With mouthW
      // 5.2 it is 5.72 half-wide and 5.46 deep, against 2.89 deep for a quiet default mouth.
      const bool loud = (r == 4 || r == 10 || r == 11 || r == 6);
      const double ww = loud ? w * 1.1 : w, hh = loud ? w * 1.05 : w * 0.85;
      QPainterPath o;
      o.moveTo(kCx - ww, y - 0.5);
      o.cubicTo(kCx - ww * 0.4, y - 1.3, kCx + ww * 0.4, y - 1.3, kCx + ww, y - 0.5);
      o.cubicTo(kCx + ww * 0.8, y + hh, kCx - ww * 0.8, y + hh, kCx - ww, y - 0.5);
      o.closeSubpath();
      Draw(p, o, QBrush(inside), 0.9);
      p.save();
      // The tongue and teeth are clipped to the open mouth. The teeth are a white band across its
      // top, for the loud speakers and for characters 0 and 2.
      p.setClipPath(o, Qt::IntersectClip);
      p.setPen(Qt::NoPen);
      p.setBrush(tongue);
      p.drawEllipse(QPointF(kCx, y + hh * 0.85), ww * 0.6, hh * 0.45);
      if (loud || r == 0 || r == 2) {
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(kCx - ww, y - 2, 2 * ww, 1.9));
      }
      p.restore();
      break;
    }
    case FaceLook::TalkB: {
      QPainterPath o;
      // A small round mouth, 0.55 of mouthW in each direction, for the second talking frame.
      const double ww = w * 0.55, hh = w * 0.55;
      o.addEllipse(QPointF(kCx, y + 0.6), ww, hh);
      Draw(p, o, QBrush(inside), 0.9);
      break;
    }
    case FaceLook::Hold: {
      QPainterPath l;
      // The corners sit lower than the middle, turning the line down.
      l.moveTo(kCx - w * 0.7, y + 0.9);
      l.cubicTo(kCx - w * 0.2, y + 0.1, kCx + w * 0.2, y + 0.1, kCx + w * 0.7, y + 0.9);
      Stroke(p, l, lip, 1.1);
      break;
    }
    case FaceLook::Idle: {
      QPainterPath l;
      // The middle dips 1.05 below the corners, three quarters of the 1.4 control offset, making a
      // slight smile.
      l.moveTo(kCx - w * 0.75, y);
      l.cubicTo(kCx - w * 0.3, y + 1.4, kCx + w * 0.3, y + 1.4, kCx + w * 0.75, y);
      Stroke(p, l, lip, 1.0);
      break;
    }
    case FaceLook::Boss: {
      // A lopsided grin that shows the teeth.
      QPainterPath g;
      g.moveTo(kCx - w * 0.9, y + 0.4);
      // The right corner rises 1.8 above the mouth line while the left stays near it, so the grin
      // is lopsided.
      g.cubicTo(kCx - w * 0.2, y + 0.6, kCx + w * 0.5, y + 0.2, kCx + w * 1.1, y - 1.8);
      g.cubicTo(kCx + w * 0.6, y + 2.8, kCx - w * 0.3, y + 2.8, kCx - w * 0.9, y + 0.4);
      g.closeSubpath();
      Draw(p, g, QBrush(QColor(255, 255, 250)), 0.9);
      p.save();
      p.setClipPath(g, Qt::IntersectClip);
      // Five tooth lines, 0.35 * mouthW apart and clipped to the grin, divide it.
      for (int i = -2; i <= 2; ++i) {
        QPainterPath t;
        t.moveTo(kCx + i * w * 0.35, y - 2);
        t.lineTo(kCx + i * w * 0.35, y + 3);
        Stroke(p, t, QColor(150, 140, 140), 0.4);
      }
      p.restore();
      break;
    }
  }
}

// --- hair, in front -------------------------------------------------------------------------

void FrontHair(QPainter& p, const Person& m, FaceLook look) {
  // The hair ellipse is slightly larger than the head: centred 45% of the way from crown to chin,
  // 1.8 wider than hw and 1.5 taller than half the face. The defaults give cy 33, rx 16.3 and ry
  // 21.5, so an unspiked arc peaks at y 11.5. The brush darkens from 6 above the crown down to the
  // eye line.
  const double cy = m.top + (m.chin - m.top) * 0.45;
  const double rx = m.hw + 1.8, ry = (m.chin - m.top) * 0.5 + 1.5;
  const QBrush hb = HairBrush(m, m.top - 6, m.eyeY);
  switch (m.hairStyle) {
    case HSpiky: {
      // The fringe teeth hang from eyeY - 8 to 4.5 lower, y 29 to 33.5 with the default eyes.
      const QPainterPath cap = SpikyCap(kCx, cy, rx, ry, 7, 0.32, 195, -15, m.eyeY - 8, 5, 4.5, 0.0);
      Draw(p, cap, hb);
      HairShine(p, cap, kCx - 2, m.top + 5, 7, m.hair);
      break;
    }
    case HSwept: {
      // lean 0.45 shifts each spike tip right by 0.45 * 0.38 * rx, about 2.8 pixels for rx 16.3,
      // so the spikes sweep to one side.
      const QPainterPath cap = SpikyCap(kCx, cy, rx, ry, 6, 0.38, 200, -20, m.eyeY - 9, 4, 3.5, 0.45);
      Draw(p, cap, hb);
      HairShine(p, cap, kCx, m.top + 4, 7, m.hair);
      break;
    }
    case HTwinTails:
    case HRibbonLong: {
      QPainterPath cap;
      // Both long styles share these rounded bangs; their long parts come from BackHair.
      cap.moveTo(kCx - m.hw - 2, m.eyeY + 4);
      cap.cubicTo(kCx - m.hw - 3, m.top - 5, kCx + m.hw + 3, m.top - 5, kCx + m.hw + 2, m.eyeY + 4);
      // Rounded bangs with a part to one side.
      cap.cubicTo(kCx + m.hw, m.eyeY - 4, kCx + m.hw - 3, m.eyeY - 8, kCx + 7, m.eyeY - 6.5);
      cap.cubicTo(kCx + 5, m.eyeY - 9, kCx + 3, m.eyeY - 9, kCx + 1.5, m.eyeY - 7.5);
      cap.cubicTo(kCx, m.eyeY - 9.5, kCx - 3, m.eyeY - 9.5, kCx - 4.5, m.eyeY - 6.5);
      cap.cubicTo(kCx - 7, m.eyeY - 9, kCx - 10, m.eyeY - 8, kCx - 11, m.eyeY - 5.5);
      cap.cubicTo(kCx - m.hw + 1, m.eyeY - 4, kCx - m.hw, m.eyeY, kCx - m.hw - 2, m.eyeY + 4);
      cap.closeSubpath();
      Draw(p, cap, hb);
      HairShine(p, cap, kCx, m.top + 4, 8, m.hair);
      break;
    }
    case HLongStraight: {
      QPainterPath cap;
      // The side panels run down to y 64 in front of the cheeks. Their inner edges climb to the
      // blunt bangs across eyeY - 6.
      cap.moveTo(kCx - m.hw - 2.5, 64);
      cap.lineTo(kCx - m.hw - 2.5, m.top + 10);
      cap.cubicTo(kCx - m.hw - 2, m.top - 4, kCx + m.hw + 2, m.top - 4, kCx + m.hw + 2.5, m.top + 10);
      cap.lineTo(kCx + m.hw + 2.5, 64);
      cap.lineTo(kCx + m.hw - 2.5, 64);
      cap.lineTo(kCx + m.hw - 2, m.eyeY - 3);
      // straight, blunt bangs
      cap.lineTo(kCx + m.hw - 3, m.eyeY - 6);
      cap.lineTo(kCx - m.hw + 3, m.eyeY - 6);
      cap.lineTo(kCx - m.hw + 2, m.eyeY - 3);
      cap.lineTo(kCx - m.hw + 2.5, 64);
      cap.closeSubpath();
      Draw(p, cap, hb);
      HairShine(p, cap, kCx, m.top + 4, 9, m.hair);
      break;
    }
    case HBald: {
      // Shine on the dome; a fringe of short hair around the back of the head.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 150));
      // The highlight is translucent white, so the skin shows through it.
      p.drawEllipse(QPointF(kCx - 5, m.top + 5), 4, 2.2);
      for (int side : {-1, 1}) {
        QPainterPath tuft;
        tuft.moveTo(kCx + side * (m.hw + 0.5), m.eyeY - 6);
        tuft.cubicTo(kCx + side * (m.hw + 2.5), m.eyeY - 2, kCx + side * (m.hw + 2), m.eyeY + 1, kCx + side * (m.hw - 0.5), m.eyeY + 3);
        tuft.lineTo(kCx + side * (m.hw - 1.5), m.eyeY - 4);
        tuft.closeSubpath();
        Draw(p, tuft, QBrush(m.hair), 0.7);
      }
      break;
    }
    case HHood: {
      // A long fringe that hides one eye.
      QPainterPath cap;
      cap.moveTo(kCx - m.hw - 1.5, m.eyeY + 2);
      cap.cubicTo(kCx - m.hw - 2, m.top - 3, kCx + m.hw + 2, m.top - 3, kCx + m.hw + 1.5, m.eyeY + 4);
      // The fringe drops on the picture's right to eyeY + 9, over that eye. This is why EHidden
      // eyes skip that side and BrowsFor draws only the left brow.
      cap.lineTo(kCx + m.hw - 1, m.eyeY + 9);
      cap.cubicTo(kCx + 6, m.eyeY + 6, kCx + 2, m.eyeY, kCx - 1, m.eyeY - 5);
      cap.lineTo(kCx - 6, m.eyeY - 6);
      cap.lineTo(kCx - m.hw + 1, m.eyeY - 3);
      cap.closeSubpath();
      Draw(p, cap, hb);
      QPainterPath strand;
      strand.moveTo(kCx - 2, m.top + 2);
      strand.cubicTo(kCx + 4, m.eyeY - 6, kCx + 9, m.eyeY + 2, kCx + m.hw - 1, m.eyeY + 8);
      Stroke(p, strand, Shade(m.hair, 0.6), 0.6);
      // The hood's rim over the hair.
      QPainterPath rim;
      rim.moveTo(kCx - m.hw - 5, m.eyeY + 10);
      rim.cubicTo(kCx - m.hw - 6, m.top - 4, kCx + m.hw + 6, m.top - 4, kCx + m.hw + 5, m.eyeY + 10);
      rim.lineTo(kCx + m.hw + 2.5, m.eyeY + 10);
      rim.cubicTo(kCx + m.hw + 3, m.top - 1, kCx - m.hw - 3, m.top - 1, kCx - m.hw - 2.5, m.eyeY + 10);
      rim.closeSubpath();
      // The rim is drawn after the fringe so the hood's edge lies over the hair.
      Draw(p, rim, QBrush(VGrad(m.top - 4, m.eyeY + 10, Shade(m.cloth, 1.3), Shade(m.cloth, 0.8))), 0.8);
      break;
    }
    case HPompadour: {
      QPainterPath cap;
      cap.moveTo(kCx - m.hw - 1, m.eyeY - 1);
      cap.lineTo(kCx - m.hw - 0.5, m.top + 2);
      // The quiff rises to 13 above the crown and overhangs the right side to hw + 10.
      cap.cubicTo(kCx - m.hw - 2, m.top - 6, kCx + 2, m.top - 13, kCx + m.hw + 7, m.top - 7);
      cap.cubicTo(kCx + m.hw + 10, m.top - 5, kCx + m.hw + 6, m.top + 2, kCx + m.hw + 1, m.top + 3);
      cap.lineTo(kCx + m.hw + 1, m.eyeY - 1);
      cap.lineTo(kCx + m.hw - 2, m.eyeY - 3);
      cap.cubicTo(kCx + 6, m.top + 6, kCx - 6, m.top + 6, kCx - m.hw + 2, m.eyeY - 3);
      cap.closeSubpath();
      Draw(p, cap, hb);
      for (int i = 0; i < 3; ++i) {
        QPainterPath line;
        line.moveTo(kCx - m.hw + 2 + i * 3, m.top + 3 - i);
        line.cubicTo(kCx - 4 + i * 2, m.top - 6 - i, kCx + 6, m.top - 9 + i, kCx + m.hw + 5, m.top - 5 + i * 2);
        // Shade 1.9 mixes the hair 90% toward white, giving near-white gloss lines.
        Stroke(p, line, Shade(m.hair, 1.9), 0.6);
      }
      break;
    }
    case HBuns: {
      QPainterPath cap;
      cap.moveTo(kCx - m.hw - 1.5, m.eyeY + 2);
      cap.cubicTo(kCx - m.hw - 2, m.top - 4, kCx + m.hw + 2, m.top - 4, kCx + m.hw + 1.5, m.eyeY + 2);
      cap.cubicTo(kCx + m.hw - 1, m.eyeY - 5, kCx + 8, m.eyeY - 7, kCx + 2, m.eyeY - 9);
      cap.cubicTo(kCx - 2, m.eyeY - 6, kCx - 9, m.eyeY - 6, kCx - m.hw + 1, m.eyeY - 3);
      cap.lineTo(kCx - m.hw - 1.5, m.eyeY + 2);
      cap.closeSubpath();
      Draw(p, cap, hb);
      HairShine(p, cap, kCx, m.top + 4, 8, m.hair);
      for (int side : {-1, 1}) {
        QPainterPath ribbon;
        const double bx = kCx + side * (m.hw - 1), by = m.top + 6.5;
        ribbon.moveTo(bx, by);
        ribbon.lineTo(bx - 3.5, by + 3.5);
        ribbon.lineTo(bx + 3.5, by + 3.5);
        ribbon.closeSubpath();
        // A red ribbon at the base of each bun, drawn over the cap.
        Draw(p, ribbon, QBrush(QColor(220, 30, 50)), 0.6);
      }
      break;
    }
    case HLongWavy: {
      QPainterPath cap;
      cap.moveTo(kCx - m.hw - 3, m.eyeY + 10);
      cap.cubicTo(kCx - m.hw - 4, m.top - 5, kCx + m.hw + 4, m.top - 5, kCx + m.hw + 3, m.eyeY + 10);
      cap.cubicTo(kCx + m.hw + 1, m.eyeY + 3, kCx + m.hw, m.eyeY - 4, kCx + m.hw - 3, m.eyeY - 6);
      // A sweeping lock falls across the forehead to the left.
      cap.cubicTo(kCx + 4, m.eyeY - 9, kCx - 4, m.eyeY - 7, kCx - 9, m.eyeY - 2);
      cap.cubicTo(kCx - 8, m.eyeY - 8, kCx - 10, m.eyeY - 9, kCx - m.hw + 1, m.eyeY - 4);
      cap.cubicTo(kCx - m.hw, m.eyeY + 1, kCx - m.hw - 1, m.eyeY + 5, kCx - m.hw - 3, m.eyeY + 10);
      cap.closeSubpath();
      Draw(p, cap, hb);
      HairShine(p, cap, kCx + 1, m.top + 4, 8, m.hair);
      break;
    }
    case HSidePart: {
      QPainterPath cap;
      cap.moveTo(kCx - m.hw - 1, m.eyeY - 1);
      cap.cubicTo(kCx - m.hw - 2, m.top - 4, kCx + m.hw + 2, m.top - 4, kCx + m.hw + 1, m.eyeY - 1);
      cap.lineTo(kCx + m.hw - 1.5, m.eyeY - 3);
      cap.cubicTo(kCx + m.hw - 3, m.top + 7, kCx, m.top + 5, kCx - 6, m.top + 4.5);
      cap.cubicTo(kCx - 9, m.top + 6, kCx - m.hw + 1, m.top + 9, kCx - m.hw + 1.5, m.eyeY - 3);
      cap.closeSubpath();
      Draw(p, cap, hb);
      QPainterPath part;
      part.moveTo(kCx - 6, m.top + 4.5);
      part.lineTo(kCx - 5, m.top - 1.5);
      Stroke(p, part, Shade(m.hair, 0.6), 0.7);
      for (int i = 0; i < 3; ++i) {
        QPainterPath comb;
        comb.moveTo(kCx - 3 + i * 4, m.top - 1);
        comb.cubicTo(kCx + i * 4, m.top + 2, kCx + 6 + i * 3, m.top + 5, kCx + m.hw - 2 + i * 0.3, m.top + 9 + i * 2);
        Stroke(p, comb, Shade(m.hair, 1.3), 0.5);
      }
      break;
    }
    case HFlatTop: {
      QPainterPath cap;
      cap.moveTo(kCx - m.hw, m.eyeY - 3);
      cap.lineTo(kCx - m.hw - 1, m.top - 1);
      cap.lineTo(kCx - m.hw + 4, m.top - 5);
      cap.lineTo(kCx + m.hw - 4, m.top - 5);
      cap.lineTo(kCx + m.hw + 1, m.top - 1);
      cap.lineTo(kCx + m.hw, m.eyeY - 3);
      cap.lineTo(kCx + m.hw - 2, m.eyeY - 4);
      cap.lineTo(kCx + m.hw - 3, m.top + 3);
      cap.lineTo(kCx - m.hw + 3, m.top + 3);
      cap.lineTo(kCx - m.hw + 2, m.eyeY - 4);
      cap.closeSubpath();
      Draw(p, cap, hb);
      for (int i = 0; i < 9; ++i) {
        QPainterPath bristle;
        // Nine bristles spaced evenly across the flat top at (2 * hw - 8) / 8. For hw 19 that is
        // 3.75, running from kCx - 15 to kCx + 15.
        const double x = kCx - m.hw + 4 + i * (2 * m.hw - 8) / 8.0;
        bristle.moveTo(x, m.top - 4.5);
        bristle.lineTo(x, m.top + 1);
        Stroke(p, bristle, Shade(m.hair, 0.75), 0.4);
      }
      // A headband across the brow.
      QPainterPath band;
      band.moveTo(kCx - m.hw - 0.5, m.top + 3);
      band.lineTo(kCx + m.hw + 0.5, m.top + 3);
      band.lineTo(kCx + m.hw + 0.5, m.top + 7.5);
      band.lineTo(kCx - m.hw - 0.5, m.top + 7.5);
      band.closeSubpath();
      Draw(p, band, QBrush(QColor(220, 40, 40)), 0.8);
      QPainterPath knot;
      knot.moveTo(kCx + m.hw, m.top + 5);
      // The knot's tails stick out past the head's right edge to hw + 8, x 67.5 for hw 19.
      knot.lineTo(kCx + m.hw + 7, m.top + 1);
      knot.lineTo(kCx + m.hw + 6, m.top + 6);
      knot.lineTo(kCx + m.hw + 8, m.top + 10);
      knot.closeSubpath();
      Draw(p, knot, QBrush(QColor(200, 30, 30)), 0.7);
      break;
    }
    case HFrizz: {
      // With the fixed seed 77 the curls come out the same on every run.
      Dice d(77);
      QPainterPath cloud;
      for (int i = 0; i < 16; ++i) {
        // Sixteen curl centres lie on an arc from 1.05 pi down to -0.05 pi, slightly past
        // horizontal on both sides. The arc is hw + 5 wide and 12 high about top + 10, and each
        // radius is 4.2 plus up to 1.5 at random.
        const double a = M_PI * (1.05 - 1.1 * i / 15.0);
        const double x = kCx + std::cos(a) * (m.hw + 5), y = m.top + 10 - std::sin(a) * 12;
        cloud.addEllipse(QPointF(x, y), 4.2 + d.Unit() * 1.5, 4.2 + d.Unit() * 1.5);
      }
      cloud.addEllipse(QPointF(kCx, m.top + 4), m.hw + 2, 8);
      // Winding fill and simplified() merge the overlapping circles into one outline, so Draw
      // strokes only the outer edge and not every circle.
      cloud.setFillRule(Qt::WindingFill);
      cloud = cloud.simplified();
      Draw(p, cloud, hb);
      for (int i = 0; i < 7; ++i) {
        QPainterPath c;
        const double x = kCx - 12 + i * 4, y = m.top - 2 + (i % 2) * 4;
        c.moveTo(x - 1.5, y);
        c.cubicTo(x - 0.5, y - 1.5, x + 1, y - 1.5, x + 1.5, y);
        Stroke(p, c, Shade(m.hair, 0.7), 0.5);
      }
      break;
    }
    case HMaster: {
      // A shaven head with a small topknot.
      Draw(p, Ellipse(kCx, m.top - 2.5, 3.4, 2.8), QBrush(m.hair), 0.8);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 140));
      p.drawEllipse(QPointF(kCx - 5, m.top + 5), 4, 2.2);
      for (int side : {-1, 1}) {
        QPainterPath tuft;
        tuft.moveTo(kCx + side * (m.hw + 0.5), m.eyeY - 7);
        tuft.cubicTo(kCx + side * (m.hw + 3), m.eyeY - 3, kCx + side * (m.hw + 3), m.eyeY + 1, kCx + side * (m.hw - 0.5), m.eyeY + 3);
        tuft.lineTo(kCx + side * (m.hw - 1.5), m.eyeY - 5);
        tuft.closeSubpath();
        Draw(p, tuft, QBrush(m.hair), 0.7);
      }
      break;
    }
    case HPonytail: {
      QPainterPath cap;
      cap.moveTo(kCx - m.hw - 1, m.eyeY - 1);
      cap.cubicTo(kCx - m.hw - 2, m.top - 4, kCx + m.hw + 2, m.top - 4, kCx + m.hw + 1, m.eyeY - 1);
      cap.lineTo(kCx + m.hw - 1.5, m.eyeY - 4);
      cap.cubicTo(kCx + m.hw - 3, m.top + 8, kCx + 3, m.top + 5, kCx, m.top + 8);  // widow's peak
      cap.cubicTo(kCx - 3, m.top + 5, kCx - m.hw + 3, m.top + 8, kCx - m.hw + 1.5, m.eyeY - 4);
      cap.closeSubpath();
      Draw(p, cap, hb);
      for (int i = 0; i < 4; ++i) {
        QPainterPath comb;
        comb.moveTo(kCx - 8 + i * 5, m.top + 6 - (i == 1 || i == 2 ? 1 : 0));
        comb.cubicTo(kCx - 7 + i * 5, m.top + 1, kCx - 4 + i * 4, m.top - 2, kCx + i * 3, m.top - 1.5);
        // Shade 2.2 asks for 120% toward white, which Shade caps at 100%, so the comb lines are
        // pure white.
        Stroke(p, comb, Shade(m.hair, 2.2), 0.5);
      }
      // A single loose strand.
      QPainterPath strand;
      strand.moveTo(kCx + 1, m.top + 7);
      strand.cubicTo(kCx - 3, m.eyeY - 6, kCx + 2, m.eyeY - 3, kCx - 2, m.eyeY + 1);
      Stroke(p, strand, m.hair, 0.8);
      break;
    }
  }
  (void)look;
}

// Things worn on or around the head, and each person's signature details.
void Extras(QPainter& p, const Person& m, int r, FaceLook look) {
  // Details chosen by roster index rather than by style. PaintFace calls this before FrontHair,
  // except for 2 and 14, whose items sit on the hair, and again after the boss shadow for 4 and
  // 12.
  switch (r) {
    case 2: {  // sunglasses pushed up on the hair
      for (int side : {-1, 1}) {
        QPainterPath lens;
        // The lenses are centred 6.5 either side of kCx at the hairline, from top + 4 to top + 9,
        // over the hair rather than the eyes.
        lens.addRoundedRect(QRectF(kCx + side * 6.5 - 5, m.top + 4, 10, 5), 2, 2);
        Draw(p, lens, QBrush(VGrad(m.top + 4, m.top + 9, QColor(90, 90, 120), QColor(30, 30, 50))), 0.8);
        p.setPen(QPen(QColor(255, 255, 255, 170), 0.6));
        p.drawLine(QPointF(kCx + side * 6.5 - 3, m.top + 5.5), QPointF(kCx + side * 6.5 - 1, m.top + 5.5));
      }
      Stroke(p, [&] {
        QPainterPath b;
        b.moveTo(kCx - 1.5, m.top + 6);
        b.lineTo(kCx + 1.5, m.top + 6);
        return b;
      }(), kLine, 0.8);
      break;
    }
    case 3: {  // red-framed glasses
      for (int side : {-1, 1}) {
        QPainterPath lens;
        // A 10 x 8 frame centred on each eye. The pale fill at alpha 40 barely tints the eyes
        // behind it.
        lens.addRoundedRect(QRectF(kCx + side * m.eyeX - 5, m.eyeY - 4, 10, 8), 2.5, 2.5);
        p.setBrush(QColor(200, 220, 255, 40));
        p.setPen(QPen(QColor(190, 30, 50), 0.9));
        p.drawPath(lens);
        p.setPen(QPen(QColor(255, 255, 255, 200), 0.7));
        p.drawLine(QPointF(kCx + side * m.eyeX - 3.5, m.eyeY + 2.5), QPointF(kCx + side * m.eyeX - 1.5, m.eyeY + 0.5));
      }
      p.setPen(QPen(QColor(190, 30, 50), 0.9));
      p.drawLine(QPointF(kCx - 1.6, m.eyeY - 1), QPointF(kCx + 1.6, m.eyeY - 1));
      break;
    }
    case 4: {  // a great beard and moustache
      QPainterPath beard;
      beard.moveTo(kCx - m.hw + 0.5, m.eyeY + 2);
      beard.cubicTo(kCx - m.hw - 1, m.chin - 2, kCx - 10, m.chin + 6, kCx, m.chin + 6);
      beard.cubicTo(kCx + 10, m.chin + 6, kCx + m.hw + 1, m.chin - 2, kCx + m.hw - 0.5, m.eyeY + 2);
      beard.lineTo(kCx + m.hw - 3, m.eyeY + 5);
      beard.cubicTo(kCx + 7, m.mouthY - 5, kCx - 7, m.mouthY - 5, kCx - m.hw + 3, m.eyeY + 5);
      beard.closeSubpath();
      // Leave the mouth free.
      QPainterPath hole;
      // The hole is 5.5 tall for the wide TalkA mouth and 3.2 for the others, so the beard never
      // covers the mouth.
      hole.addEllipse(QPointF(kCx, m.mouthY + 1.5), m.mouthW + 1.5, look == FaceLook::TalkA ? 5.5 : 3.2);
      Draw(p, beard.subtracted(hole), QBrush(VGrad(m.eyeY, m.chin + 6, Shade(m.hair, 1.2), Shade(m.hair, 0.75))), 0.9);
      QPainterPath stache;
      stache.moveTo(kCx, m.mouthY - 3.5);
      stache.cubicTo(kCx - 4, m.mouthY - 5.5, kCx - 8, m.mouthY - 3, kCx - 9, m.mouthY);
      stache.cubicTo(kCx - 6, m.mouthY - 1.8, kCx - 3, m.mouthY - 1.8, kCx, m.mouthY - 1.5);
      stache.cubicTo(kCx + 3, m.mouthY - 1.8, kCx + 6, m.mouthY - 1.8, kCx + 9, m.mouthY);
      stache.cubicTo(kCx + 8, m.mouthY - 3, kCx + 4, m.mouthY - 5.5, kCx, m.mouthY - 3.5);
      stache.closeSubpath();
      Draw(p, stache, QBrush(Shade(m.hair, 0.9)), 0.7);
      break;
    }
    case 6: {  // a plaster on the cheek
      p.save();
      // The plaster is centred below and outside the left eye and tilted 25 degrees.
      p.translate(kCx - m.eyeX - 2, m.mouthY - 3);
      p.rotate(-25);
      QPainterPath plaster;
      plaster.addRoundedRect(QRectF(-3.5, -1.3, 7, 2.6), 1, 1);
      Draw(p, plaster, QBrush(QColor(250, 220, 180)), 0.5);
      p.restore();
      break;
    }
    case 7: {  // gold hoop earrings and red lips
      for (int side : {-1, 1}) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(240, 190, 40), 1.0));
        // The hoops are centred 8 below the eye line, so they hang from the bottom of each ear.
        p.drawEllipse(QPointF(kCx + side * (m.hw - 0.5), m.eyeY + 8), 1.8, 2.4);
      }
      break;
    }
    case 8: {  // a rose and a sparkle
      QPainterPath stem;
      // The stem starts at y 76, the cell's last row, so the rose appears to be held up from
      // below.
      stem.moveTo(kCx + 14, 76);
      stem.cubicTo(kCx + 16, 70, kCx + 17, 66, kCx + 20, 62);
      Stroke(p, stem, QColor(40, 130, 50), 1.2);
      Draw(p, Ellipse(kCx + 21, 60, 3.6, 3.2), QBrush(QColor(220, 20, 60)), 0.7);
      Stroke(p, [&] {
        QPainterPath s;
        s.moveTo(kCx + 19.5, 59.5);
        s.cubicTo(kCx + 21, 58, kCx + 23, 59.5, kCx + 21.5, 61.5);
        return s;
      }(), QColor(130, 10, 40), 0.6);
      QPainterPath star;
      // A four-pointed sparkle, 3.5 long in each direction, on the upper left of the face.
      const double sx = kCx - 11, sy = m.top + 11;
      star.moveTo(sx, sy - 3.5);
      star.lineTo(sx + 0.8, sy - 0.8);
      star.lineTo(sx + 3.5, sy);
      star.lineTo(sx + 0.8, sy + 0.8);
      star.lineTo(sx, sy + 3.5);
      star.lineTo(sx - 0.8, sy + 0.8);
      star.lineTo(sx - 3.5, sy);
      star.lineTo(sx - 0.8, sy - 0.8);
      star.closeSubpath();
      Draw(p, star, QBrush(QColor(255, 255, 220)), 0.4, QColor(200, 160, 40));
      break;
    }
    case 9: {  // a monocle and a neat moustache
      p.setBrush(QColor(220, 240, 255, 50));
      p.setPen(QPen(QColor(200, 160, 40), 0.9));
      p.drawEllipse(QPointF(kCx + m.eyeX, m.eyeY + 0.3), 4.3, 4.3);
      QPainterPath chain;
      chain.moveTo(kCx + m.eyeX + 4, m.eyeY + 2);
      chain.cubicTo(kCx + m.eyeX + 7, m.eyeY + 10, kCx + m.eyeX + 6, m.chin, kCx + m.eyeX + 8, m.chin + 6);
      Stroke(p, chain, QColor(200, 160, 40), 0.5);
      QPainterPath stache;
      stache.moveTo(kCx, m.mouthY - 3);
      stache.cubicTo(kCx - 3, m.mouthY - 4.2, kCx - 6, m.mouthY - 3, kCx - 7, m.mouthY - 3.6);
      stache.cubicTo(kCx - 5.5, m.mouthY - 1.2, kCx - 2, m.mouthY - 1.8, kCx, m.mouthY - 2);
      stache.cubicTo(kCx + 2, m.mouthY - 1.8, kCx + 5.5, m.mouthY - 1.2, kCx + 7, m.mouthY - 3.6);
      stache.cubicTo(kCx + 6, m.mouthY - 3, kCx + 3, m.mouthY - 4.2, kCx, m.mouthY - 3);
      stache.closeSubpath();
      Draw(p, stache, QBrush(Shade(m.hair, 0.85)), 0.6);
      break;
    }
    case 10: {  // stubble
      p.save();
      p.setClipPath(HeadPath(m), Qt::IntersectClip);
      // Seed 10 places the 70 dots identically on every run, and the clip keeps them on the head.
      Dice d(10);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(90, 70, 60, 110));
      for (int i = 0; i < 70; ++i) {
        // Angles between 0.15 and pi - 0.15 have a positive sine, so every dot falls below mouthY
        // - 2 on a half ellipse reaching hw sideways and down to the chin. The radius factor of
        // 0.55 to 1 keeps dots away from the mouth itself.
        const double a = d.Range(0.15, M_PI - 0.15);
        const double rr = d.Range(0.55, 1.0);
        const double x = kCx + std::cos(a) * m.hw * rr, y = m.mouthY - 2 + std::sin(a) * (m.chin - m.mouthY + 2) * rr;
        p.drawEllipse(QPointF(x, y), 0.35, 0.35);
      }
      p.restore();
      break;
    }
    case 11: {  // buck teeth over the lip
      // The small round TalkB mouth leaves no room for the teeth, so they are skipped.
      if (look != FaceLook::TalkB) {
        QPainterPath teeth;
        teeth.addRect(QRectF(kCx - 2.2, m.mouthY - 0.8, 4.4, 3.2));
        Draw(p, teeth, QBrush(QColor(255, 255, 240)), 0.6);
        Stroke(p, [&] {
          QPainterPath l;
          l.moveTo(kCx, m.mouthY - 0.8);
          l.lineTo(kCx, m.mouthY + 2.4);
          return l;
        }(), kLine, 0.4);
      }
      break;
    }
    case 12: {  // long white brows and a flowing beard
      // These white brows stand in for the usual ones, since BrowsFor returns early for character
      // 12.
      for (int side : {-1, 1}) {
        QPainterPath brow;
        const double x = kCx + side * m.eyeX;
        brow.moveTo(x - side * 3.5, m.eyeY - 4.5);
        brow.cubicTo(x + side * 1, m.eyeY - 6.5, x + side * 6, m.eyeY - 5, x + side * 10, m.eyeY + 3);
        brow.cubicTo(x + side * 6, m.eyeY - 2, x + side * 2, m.eyeY - 3, x - side * 3.5, m.eyeY - 3);
        brow.closeSubpath();
        Draw(p, brow, QBrush(QColor(250, 250, 246)), 0.6);
      }
      QPainterPath beard;
      beard.moveTo(kCx - 9, m.mouthY - 1);
      // The beard falls from beside the mouth to a point at y 76, the cell's last row.
      beard.cubicTo(kCx - 12, m.chin + 2, kCx - 6, m.chin + 12, kCx - 1, 76);
      beard.lineTo(kCx + 1, 76);
      beard.cubicTo(kCx + 6, m.chin + 12, kCx + 12, m.chin + 2, kCx + 9, m.mouthY - 1);
      beard.cubicTo(kCx + 5, m.mouthY + 4, kCx - 5, m.mouthY + 4, kCx - 9, m.mouthY - 1);
      beard.closeSubpath();
      Draw(p, beard, QBrush(VGrad(m.mouthY, 76, QColor(252, 252, 248), QColor(210, 210, 214))), 0.8);
      for (int i = -1; i <= 1; ++i) {
        QPainterPath s;
        s.moveTo(kCx + i * 4, m.mouthY + 4);
        s.cubicTo(kCx + i * 5, m.chin + 4, kCx + i * 2, m.chin + 10, kCx + i, 74);
        Stroke(p, s, QColor(190, 190, 196), 0.5);
      }
      QPainterPath stache;
      stache.moveTo(kCx, m.mouthY - 2.5);
      stache.cubicTo(kCx - 4, m.mouthY - 4, kCx - 8, m.mouthY - 1, kCx - 10, m.mouthY + 6);
      stache.cubicTo(kCx - 7, m.mouthY + 1, kCx - 3, m.mouthY - 1, kCx, m.mouthY - 1);
      stache.cubicTo(kCx + 3, m.mouthY - 1, kCx + 7, m.mouthY + 1, kCx + 10, m.mouthY + 6);
      stache.cubicTo(kCx + 8, m.mouthY - 1, kCx + 4, m.mouthY - 4, kCx, m.mouthY - 2.5);
      stache.closeSubpath();
      Draw(p, stache, QBrush(QColor(246, 246, 240)), 0.6);
      break;
    }
    case 13: {  // a scar across the cheek
      QPainterPath scar;
      // The scar runs diagonally down the right cheek, 7 across and 5 down from below the right
      // eye.
      scar.moveTo(kCx + m.eyeX - 3, m.eyeY + 4);
      scar.lineTo(kCx + m.eyeX + 4, m.eyeY + 9);
      Stroke(p, scar, QColor(190, 90, 90), 0.9);
      for (int i = 0; i < 3; ++i) {
        QPainterPath stitch;
        const double t = 0.2 + i * 0.3;
        // Three stitches at 0.2, 0.5 and 0.8 of the scar's length, each crossing it the other way.
        const double x = kCx + m.eyeX - 3 + 7 * t, y = m.eyeY + 4 + 5 * t;
        stitch.moveTo(x - 1, y + 1.2);
        stitch.lineTo(x + 1, y - 1.2);
        Stroke(p, stitch, QColor(190, 90, 90), 0.5);
      }
      break;
    }
    case 14: {  // a big ribbon and a star hairpin
      QPainterPath bow;
      // The bow sits right of centre, 1 above the crown, so FrontHair must already be drawn for it
      // to lie on the hair.
      const double bx = kCx + 8, by = m.top - 1;
      bow.moveTo(bx, by);
      bow.cubicTo(bx - 6, by - 9, bx - 13, by - 3, bx - 11, by + 2);
      bow.cubicTo(bx - 9, by + 6, bx - 4, by + 3, bx, by);
      bow.cubicTo(bx + 4, by - 8, bx + 12, by - 6, bx + 11, by + 1);
      bow.cubicTo(bx + 10, by + 6, bx + 4, by + 4, bx, by);
      bow.closeSubpath();
      Draw(p, bow, QBrush(VGrad(by - 8, by + 5, QColor(255, 90, 120), QColor(200, 20, 60))), 0.8);
      Draw(p, Ellipse(bx, by, 2.2, 2.2), QBrush(QColor(230, 40, 70)), 0.6);
      QPainterPath star;
      const double sx = kCx - 11, sy = m.top + 7;
      // Ten points alternate between radius 3.0 and 1.3, 36 degrees apart, starting straight up at
      // -pi/2, giving a five-pointed star.
      for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2) ? 1.3 : 3.0;
        if (i == 0) star.moveTo(sx + std::cos(a) * rr, sy + std::sin(a) * rr);
        else star.lineTo(sx + std::cos(a) * rr, sy + std::sin(a) * rr);
      }
      star.closeSubpath();
      Draw(p, star, QBrush(QColor(255, 220, 60)), 0.5);
      break;
    }
    default:
      break;
  }
}

void LipColour(QPainter& p, const Person& m, int r, FaceLook look) {
  // Only character 7's closed-mouth looks are coloured. This runs after Mouth, so the red fill
  // covers the lip line.
  if (r != 7 || look == FaceLook::TalkA || look == FaceLook::TalkB) return;
  QPainterPath lips;
  lips.addEllipse(QPointF(kCx, m.mouthY + 0.6), m.mouthW * 0.75, 1.1);
  p.fillPath(lips, QColor(200, 30, 50));
}

// Eyes that are not plain: narrow, lidded, tiny, goggled, closed, hidden.
void PaintEyes(QPainter& p, const Person& m, FaceLook look) {
  // The table sets lid and slant for the styles drawn through Eye. Hold lowers the lid, and the
  // boss look lowers it and raises the slant. For example, ESharp is lid 0.2 and slant 1.2
  // normally, lid 0.45 when holding, and lid 0.5 with slant 1.8 for the boss.
  const bool boss = look == FaceLook::Boss, hold = look == FaceLook::Hold;
  double lid = 0, slant = 0;
  switch (m.eyeStyle) {
    case ERound: lid = hold ? 0.35 : (boss ? 0.4 : 0.0); slant = boss ? 1.2 : 0.2; break;
    case ESharp: lid = hold ? 0.45 : (boss ? 0.5 : 0.2); slant = boss ? 1.8 : 1.2; break;
    case ELidded: lid = hold ? 0.6 : 0.45; slant = boss ? 1.2 : 0.4; break;
    case ECold: lid = hold ? 0.55 : 0.45; slant = boss ? 2.0 : 1.5; break;
    case EHidden: lid = hold ? 0.55 : 0.35; slant = 0.6; break;
    // ESmall, ESquint and EGoggle are drawn below without Eye, so they ignore lid and slant.
    default: break;
  }
  if (m.eyeStyle == ESmall) {
    for (int side : {-1, 1}) {
      const double x = kCx + side * m.eyeX, y = m.eyeY;
      // The boss look gives slanted slits with a red dot, holding gives flat lines, and otherwise
      // small round eyes are drawn.
      if (boss) {
        QPainterPath e;
        e.moveTo(x - 2.4, y - side * 0.8);
        e.lineTo(x + 2.4, y + side * 0.8);
        Stroke(p, e, QColor(30, 20, 20), 1.3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 60, 40));
        p.drawEllipse(QPointF(x, y + 0.4), 0.8, 0.8);
      } else if (hold) {
        QPainterPath e;
        e.moveTo(x - 2.4, y);
        e.lineTo(x + 2.4, y);
        Stroke(p, e, QColor(30, 20, 20), 1.3);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QPointF(x, y), 2.3, 2.1);
        p.setBrush(QColor(30, 24, 20));
        p.drawEllipse(QPointF(x, y + 0.2), 1.4, 1.6);
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QPointF(x - 0.5, y - 0.5), 0.5, 0.5);
      }
    }
    return;
  }
  if (m.eyeStyle == ESquint) {
    for (int side : {-1, 1}) {
      const double x = kCx + side * m.eyeX, y = m.eyeY;
      QPainterPath e;
      if (boss || hold) {
        // The old master opens one eye a crack.
        e.moveTo(x - 2.6, y);
        e.lineTo(x + 2.6, y);
        Stroke(p, e, QColor(40, 30, 26), 1.1);
        // When holding, only the right eye (side 1) opens; with the boss look both open and show
        // red.
        if (side > 0 || boss) {
          p.setPen(Qt::NoPen);
          p.setBrush(boss ? QColor(255, 70, 40) : QColor(40, 30, 26));
          p.drawEllipse(QPointF(x, y + 0.6), 1.1, 0.8);
        }
      } else {
        e.moveTo(x - 2.8, y + 0.6);
        e.cubicTo(x - 1, y - 1.4, x + 1, y - 1.4, x + 2.8, y + 0.6);
        Stroke(p, e, QColor(40, 30, 26), 1.1);
      }
    }
    return;
  }
  if (m.eyeStyle == EGoggle) {
    for (int side : {-1, 1}) {
      // The goggle eyes sit at a fixed 6.4 from kCx, whatever eyeX says, so they line up with the
      // rims below.
      const double x = kCx + side * 6.4, y = m.eyeY - 0.5;
      Draw(p, Ellipse(x, y, 5.0, 5.4), QBrush(QColor(255, 255, 250)), 1.0);
      // The pupils look outward by 1.4 normally, cross inward by 1.2 for the boss look, and drop
      // 1.2 when holding.
      const double dx = hold ? 0 : (boss ? side * -1.2 : side * 1.4);
      const double dy = hold ? 1.2 : -0.6;
      p.setPen(Qt::NoPen);
      p.setBrush(boss ? QColor(220, 30, 30) : QColor(30, 30, 30));
      p.drawEllipse(QPointF(x + dx, y + dy), 1.5, 1.5);
      if (hold) {
        QPainterPath lidline;
        lidline.moveTo(x - 5, y - 1);
        lidline.lineTo(x + 5, y - 1);
        p.save();
        p.setClipPath(Ellipse(x, y, 5.0, 5.4));
        // When holding, skin is painted over the top of each eye, clipped to it, leaving the eye
        // half shut under a lid line.
        p.fillRect(QRectF(x - 6, y - 6, 12, 5), m.skin);
        p.restore();
        Stroke(p, lidline, kLine, 0.9);
      }
    }
    // Round spectacles rims.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 80, 40), 0.9));
    // The rims are drawn last, so they lie over the whites and pupils.
    for (int side : {-1, 1}) p.drawEllipse(QPointF(kCx + side * 6.4, m.eyeY - 0.5), 5.8, 6.2);
    return;
  }
  for (int side : {-1, 1}) {
    if (m.eyeStyle == EHidden && side > 0) continue;  // behind the fringe
    Eye(p, m, side, lid, boss, slant);
  }
}

void BrowsFor(QPainter& p, const Person& m, FaceLook look, int r) {
  if (r == 12) return;  // drawn as part of his beard
  // inner and lift depend on the look: the boss frowns hardest (2.6 and 1.8), and the talking
  // looks raise the inner end a little.
  double inner = 0, lift = 0;
  switch (look) {
    case FaceLook::TalkA: inner = -0.6; lift = 0.3; break;
    case FaceLook::TalkB: inner = -0.2; lift = 0.1; break;
    case FaceLook::Hold: inner = 1.6; lift = 0.6; break;
    case FaceLook::Idle: inner = 0; lift = 0; break;
    case FaceLook::Boss: inner = 2.6; lift = 1.8; break;
  }
  if (r == 6 || r == 13 || r == 7) inner += 0.8;  // habitually scowling
  // Characters 1 and 14 get softer brows whose inner ends sit higher.
  if (r == 1 || r == 14) inner -= 0.4;
  if (m.eyeStyle == EHidden) {
    // Only the visible brow.
    const QColor c = Shade(m.hair, 0.8);
    // Mirrors Brows for side -1, the picture's left, the only brow the fringe leaves visible. Its
    // width is a fixed 1.1.
    const double x = kCx - m.eyeX, y = m.eyeY - m.eyeH - 2.6;
    QPainterPath b;
    b.moveTo(x + (m.eyeW + 0.6), y + inner);
    b.cubicTo(x + 1, y - 1 + inner * 0.4, x - 1.5, y - 1.2 - lift * 0.5, x - (m.eyeW + 1), y + 0.4 - lift);
    Stroke(p, b, c, 1.1);
    return;
  }
  Brows(p, m, inner, lift);
}

// The boss look: a heavy shadow falls from above over hair and brow, only the
// glowing eyes and the grin stand out of it.
void BossShadow(QPainter& p, const Person& m) {
  p.save();
  // SourceAtop keeps the layer's alpha: the shadow darkens only pixels already painted, so the
  // outline of the face is unchanged.
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  // The upper shade fades from alpha 200 at top - 8 to nothing at mouthY + 2; the lower one
  // darkens rows 60 to 77 over the body.
  QLinearGradient g(0, m.top - 8, 0, m.mouthY + 2);
  g.setColorAt(0, QColor(40, 0, 50, 200));
  g.setColorAt(0.55, QColor(40, 0, 50, 120));
  g.setColorAt(1, QColor(40, 0, 50, 0));
  p.fillRect(QRectF(0, 0, 81, 77), g);
  QLinearGradient low(0, 60, 0, 77);
  low.setColorAt(0, QColor(60, 0, 20, 0));
  low.setColorAt(1, QColor(60, 0, 20, 120));
  p.fillRect(QRectF(0, 0, 81, 77), low);
  p.restore();
}

void SweatDrop(QPainter& p, const Person& m) {
  QPainterPath drop;
  // The drop sits on the right temple, 7 above the eye line.
  const double x = kCx + m.hw - 3.5, y = m.eyeY - 7;
  drop.moveTo(x, y - 3.2);
  drop.cubicTo(x + 2.4, y, x + 2.2, y + 2.6, x, y + 2.6);
  drop.cubicTo(x - 2.2, y + 2.6, x - 2.4, y, x, y - 3.2);
  drop.closeSubpath();
  Draw(p, drop, QBrush(QColor(150, 210, 255)), 0.6, QColor(40, 90, 160));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(x - 0.6, y + 0.8), 0.5, 0.7);
}

}  // namespace

QColor CharacterTheme(int r) {
  static const QColor themes[kCharacters] = {
      QColor(60, 110, 210), QColor(250, 140, 190), QColor(200, 50, 40),  QColor(60, 70, 140), QColor(90, 150, 70),
      QColor(110, 80, 150), QColor(60, 60, 80),    QColor(210, 50, 60),  QColor(230, 190, 80), QColor(110, 110, 120),
      QColor(240, 140, 50), QColor(120, 210, 70),  QColor(170, 140, 90), QColor(150, 40, 60),  QColor(180, 150, 240)};
  // The index wraps by modulo, so one past the last character maps back to the first colour.
  return themes[r % kCharacters];
}

void PaintFace(QPainter& p, int r, FaceLook look) {
  // Each step below covers the ones before it, so the order of calls decides what lies in front.
  const Person m = Cast(r);
  const QPainterPath head = HeadPath(m);
  BackHair(p, m, r);
  Torso(p, m);
  Neck(p, m);
  Ears(p, m);
  // The head is filled after the neck and ears so it hides their inner parts.
  Draw(p, head, QBrush(m.skin), 1.0);
  HeadShading(p, m, head);
  PaintEyes(p, m, look);
  BrowsFor(p, m, look, r);
  Nose(p, m);
  Mouth(p, m, look, r);
  LipColour(p, m, r, look);
  // Sunglasses and the ribbon sit on the hair; everything else is under it.
  const bool onHair = r == 2 || r == 14;
  if (!onHair) Extras(p, m, r, look);
  FrontHair(p, m, look);
  if (onHair) Extras(p, m, r, look);
  // The boss shadow darkens everything drawn so far. The eyes and grin are then painted again on
  // top, and the beards of 4 and 12 come back unshadowed over that mouth.
  if (look == FaceLook::Boss) {
    BossShadow(p, m);
    PaintEyes(p, m, look);  // the eyes glow through the shadow
    Mouth(p, m, look, r);
    if (r == 4 || r == 12) Extras(p, m, r, look);
  }
  // The sweat drop is drawn last, over the hair, for the hold look only.
  if (look == FaceLook::Hold) SweatDrop(p, m);
}

}  // namespace art
