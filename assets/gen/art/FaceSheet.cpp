#include <QLinearGradient>

#include "ArtKit.h"
#include "FaceArt.h"
#include "Sheets.h"

namespace art {

namespace {
constexpr FaceLook kColumnLook[6] = {FaceLook::TalkA, FaceLook::TalkB, FaceLook::Hold,
                                     FaceLook::Idle,  FaceLook::Idle,  FaceLook::Boss};
}

// One row per character: two talking frames, the held-ball face, the unpicked look,
// the mask, the boss look. The mask is the silhouette of the first frame, and every
// look is cut to it, so a face drawn through the mask leaves no fringe.
SheetOut PaintFaceSheet() {
  SheetOut out{NewSheet(485, 1156, QColor(255, 255, 255)), {}};
  for (int r = 0; r < kCharacters; ++r) {
    const int y = 77 * r;
    const QImage first = PaintLayer(kFaceW, kFaceH, [&](QPainter& p) { PaintFace(p, r, FaceLook::TalkA); });
    const std::vector<bool> silhouette = CoverOf(first);
    for (int c = 0; c < 6; ++c) {
      out.cells.push_back(QRect(81 * c, y, c == 5 ? 80 : 81, 77));
      if (c == 4) {
        StampMask(out.image, 81 * c, y, kFaceW, kFaceH, silhouette);
        continue;
      }
      QImage layer = c == 0 ? first : PaintLayer(kFaceW, kFaceH, [&](QPainter& p) { PaintFace(p, r, kColumnLook[c]); });
      if (c == 3) Desaturate(layer, 0.45, 0.78);
      StampFace(out.image, layer, 81 * c, y, silhouette);
    }
  }
  return out;
}

QImage FaceIcon(int r, int w, int h, bool grey) {
  QImage icon = PaintLayer(w, h, [&](QPainter& p) {
    const QColor theme = CharacterTheme(r);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, Shade(theme, 1.35));
    g.setColorAt(1, Shade(theme, 0.75));
    p.fillRect(QRectF(0, 0, w, h), g);
    // The head fills the icon: the face cell's upper part, cut around the head.
    const double sx = w / 58.0, sy = h / 56.0;
    p.save();
    p.scale(sx, sy);
    p.translate(-11.5, -6);
    PaintFace(p, r, FaceLook::Idle);
    p.restore();
    p.setPen(QPen(QColor(16, 16, 16), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  }, 6);
  if (grey) Desaturate(icon, 1.0, 0.85);
  return icon.convertToFormat(QImage::Format_RGB32);
}

}  // namespace art
