// Shared tools of the sheet painter: sheets, supersampled layers, black-keyed and
// silhouette stamping, the Japanese gothic face, review copies.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace art {

// Exact black is the transparent colour of the keyed sheets; dark art uses this ink.
inline const QColor kInk(16, 16, 16);

// A sheet: opaque 32-bit RGB, filled with one colour (black by default).
QImage NewSheet(int w, int h, QColor fill = QColor(0, 0, 0));

// Paints a w x h layer at ss times the resolution and shrinks it with area averaging:
// the painter works in layer pixels (already scaled), antialiasing on.
QImage PaintLayer(int w, int h, const std::function<void(QPainter&)>& paint, int ss = 4);

// Copies a layer into a black-keyed sheet with a hard edge: pixels at least half
// covered become opaque (their colour never exact black), the rest stay untouched.
void StampKeyed(QImage& sheet, const QImage& layer, int x, int y);

// Black pixels inside a keyed sprite that the cell's surroundings cannot reach
// (specks between two strokes) would let the background through: they take the
// colour of a neighbour.
void FillEnclosedBlack(QImage& sheet, const QRect& cell);

// Composites a layer over opaque art (ordinary alpha blending).
void Blend(QImage& sheet, const QImage& layer, int x, int y);

// Pixels of a layer that are at least half covered.
std::vector<bool> CoverOf(const QImage& layer);

// Writes one face look into a face sheet: inside the silhouette the layer over the
// outline ink, outside it pure white. The silhouette is w*h flags.
void StampFace(QImage& sheet, const QImage& layer, int x, int y, const std::vector<bool>& silhouette);

// Writes the mask cell: black on the silhouette, white elsewhere.
void StampMask(QImage& sheet, int x, int y, int w, int h, const std::vector<bool>& silhouette);

// The bold Japanese gothic face at a pixel size.
QFont Gothic(double px, bool bold = true);
// Its proportional cut, for Latin captions.
QFont Caption(double px);
// Loads the face once (aborts the generator when it is not installed).
void LoadFonts();

// Outline of a text line, its left end of baseline at (0, 0).
QPainterPath TextPath(const QString& text, const QFont& font);
// Scales and places a path so that it fits (keeping its proportions unless
// stretch is set) and is centred in the box.
QPainterPath FitPath(const QPainterPath& path, const QRectF& box, bool stretch = false);

// Colour helpers.
QColor Mix(QColor a, QColor b, double t);
QColor Shade(QColor c, double f);  // f < 1 darker, f > 1 lighter
QColor Grey(QColor c);             // luminance grey

// Whole-image filters.
void Desaturate(QImage& img, double amount, double brightness);

// A review copy of a sheet, every cell outlined.
QImage ReviewCopy(const QImage& sheet, const std::vector<QRect>& cells);

// A deterministic generator for textures and sparkles.
class Dice {
 public:
  explicit Dice(unsigned seed) : s_(seed * 2654435761u + 12345u) {}
  unsigned Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  double Unit() { return (Next() & 0xffffff) / double(0x1000000); }
  double Range(double a, double b) { return a + (b - a) * Unit(); }

 private:
  unsigned s_;
};

}  // namespace art
