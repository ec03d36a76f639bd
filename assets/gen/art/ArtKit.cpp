/*
 * Builds sprite-sheet pixels. Sheets are opaque RGB32 images keyed on exact black, and layers are
 * premultiplied ARGB images that PaintLayer paints supersampled. StampKeyed and StampFace copy a
 * layer onto a sheet with a hard cut at alpha 128. FillEnclosedBlack then repairs black holes
 * inside a stamped cell, and CoverOf yields the flag grid that StampFace and StampMask take as a
 * silhouette. LoadFonts fills two file-scope family names on first use, and Gothic and Caption
 * read them.
 */
#include "ArtKit.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace art {

namespace {
// Empty until LoadFonts succeeds; LoadFonts checks whether it is empty to tell whether it has
// already run.
QString g_family;
QString g_proportional;

int Clamp255(int v) { return std::clamp(v, 0, 255); }
}  // namespace

QImage NewSheet(int w, int h, QColor fill) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

QImage PaintLayer(int w, int h, const std::function<void(QPainter&)>& paint, int ss) {
  // A 79 x 49 layer at ss 4 is painted into 316 x 196 pixels that start transparent, so only what
  // paint() draws carries alpha.
  QImage big(w * ss, h * ss, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  {
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(ss, ss);
    paint(p);
  }
  // At ss 1 nothing needs shrinking. Otherwise smooth scaling returns to w x h, and the conversion
  // keeps the premultiplied format of the other branch.
  if (ss == 1) return big;
  return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::vector<bool> CoverOf(const QImage& layer) {
  // The flags are row-major with index y * width + x, the layout StampFace and StampMask read
  // back.
  std::vector<bool> cover(size_t(layer.width()) * layer.height());
  for (int y = 0; y < layer.height(); ++y)
    for (int x = 0; x < layer.width(); ++x) cover[size_t(y) * layer.width() + x] = qAlpha(layer.pixel(x, y)) >= 128;
  return cover;
}

void StampKeyed(QImage& sheet, const QImage& layer, int x0, int y0) {
  // Straight alpha keeps the colour at full brightness: a premultiplied pixel at alpha 128 would
  // otherwise be copied at about half brightness.
  const QImage src = layer.convertToFormat(QImage::Format_ARGB32);  // straight alpha
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      const QRgb c = src.pixel(x, y);
      if (qAlpha(c) < 128) continue;
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= sheet.width() || sy >= sheet.height()) continue;
      // For example (5, 12, 3) becomes (16, 16, 16), while (5, 20, 3) stays as it is because its
      // largest channel already keeps it off exact black.
      int r = qRed(c), g = qGreen(c), b = qBlue(c);
      // Exact black would punch a hole: the darkest ink a sprite may hold is 0x101010.
      if (std::max({r, g, b}) < 16) r = g = b = 16;
      sheet.setPixel(sx, sy, qRgb(r, g, b));
    }
  }
}

// Flood-fills from the cell border over exact-black pixels, 4-connected, with an explicit stack.
// Any black pixel left unmarked is enclosed by the sprite.
void FillEnclosedBlack(QImage& sheet, const QRect& cell) {
  const int w = cell.width(), h = cell.height();
  const QRgb black = qRgb(0, 0, 0);
  auto at = [&](int x, int y) { return sheet.pixel(cell.x() + x, cell.y() + y); };
  std::vector<char> open(size_t(w) * h, 0);
  std::vector<std::pair<int, int>> todo;
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h || open[size_t(y) * w + x] || at(x, y) != black) return;
    open[size_t(y) * w + x] = 1;
    todo.push_back({x, y});
  };
  for (int x = 0; x < w; ++x) push(x, 0), push(x, h - 1);
  for (int y = 0; y < h; ++y) push(0, y), push(w - 1, y);
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
  }
  // Each enclosed pixel takes the colour of its last non-black neighbour in the order left, right,
  // up, down, or kInk when all four are black. The sheet changes during the scan, so a pixel
  // filled earlier can hand its colour to enclosed black to its right or below it.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (open[size_t(y) * w + x] || at(x, y) != black) continue;
      QRgb fill = kInk.rgb();
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h && at(x + dx, y + dy) != black) fill = at(x + dx, y + dy);
      sheet.setPixel(cell.x() + x, cell.y() + y, fill);
    }
}

void Blend(QImage& sheet, const QImage& layer, int x, int y) {
  QPainter p(&sheet);
  p.drawImage(x, y, layer);
}

// The silhouette needs layer width times height flags in CoverOf's layout.
void StampFace(QImage& sheet, const QImage& layer, int x0, int y0, const std::vector<bool>& silhouette) {
  const int w = layer.width(), h = layer.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= sheet.width() || sy >= sheet.height()) continue;
      if (!silhouette[size_t(y) * w + x]) {
        sheet.setPixel(sx, sy, qRgb(255, 255, 255));
        continue;
      }
      const QRgb c = layer.pixel(x, y);  // premultiplied
      const int a = qAlpha(c);
      // Composites the premultiplied pixel over kInk. Alpha 0 gives kInk (16, 16, 16), alpha 255
      // gives the layer colour, and alpha 128 adds about 8 of ink to each channel.
      const int r = qRed(c) + (kInk.red() * (255 - a)) / 255;
      const int g = qGreen(c) + (kInk.green() * (255 - a)) / 255;
      const int b = qBlue(c) + (kInk.blue() * (255 - a)) / 255;
      sheet.setPixel(sx, sy, qRgb(Clamp255(r), Clamp255(g), Clamp255(b)));
    }
  }
}

void StampMask(QImage& sheet, int x0, int y0, int w, int h, const std::vector<bool>& silhouette) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= sheet.width() || sy >= sheet.height()) continue;
      sheet.setPixel(sx, sy, silhouette[size_t(y) * w + x] ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
}

void LoadFonts() {
  if (!g_family.isEmpty()) return;
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(TARVELO_IPAGOTHIC));
  const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
  if (families.isEmpty()) {
    std::fprintf(stderr, "artgen: cannot load the gothic font %s\n", TARVELO_IPAGOTHIC);
    // Without the face no text can be drawn, so the generator stops with exit status 2.
    std::exit(2);
  }
  g_family = families.first();
  // The proportional cut of the same face sits beside it; captions look better in it.
  QString prop = QStringLiteral(TARVELO_IPAGOTHIC);
  // The proportional file is found by swapping the file name inside the regular font's path. If it
  // fails to load, captions stay on the regular family.
  prop.replace("ipag.ttf", "ipagp.ttf");
  const int pid = QFontDatabase::addApplicationFont(prop);
  const QStringList pf = pid >= 0 ? QFontDatabase::applicationFontFamilies(pid) : QStringList();
  g_proportional = pf.isEmpty() ? g_family : pf.first();
}

QFont Caption(double px) {
  // Gothic comes first because it calls LoadFonts, which sets g_proportional before it is read
  // here.
  QFont f = Gothic(px, true);
  f.setFamily(g_proportional);
  return f;
}

QFont Gothic(double px, bool bold) {
  LoadFonts();
  QFont f(g_family);
  // Rounds to the nearest whole pixel, with a minimum of 1: 10.4 gives 10 and 0.3 gives 1.
  f.setPixelSize(std::max(1, int(px + 0.5)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QPainterPath TextPath(const QString& text, const QFont& font) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  return path;
}

QPainterPath FitPath(const QPainterPath& path, const QRectF& box, bool stretch) {
  const QRectF r = path.boundingRect();
  // A path with zero width or height cannot be scaled to fit, so it comes back unchanged.
  if (r.width() <= 0 || r.height() <= 0) return path;
  double sx = box.width() / r.width(), sy = box.height() / r.height();
  if (!stretch) sx = sy = std::min(sx, sy);
  // The steps apply last-first: the path centre moves to the origin, is scaled, then moves to the
  // box centre. A 20 x 10 path in a 10 x 10 box gives sx 0.5 and sy 1. Without stretch both become
  // 0.5, so the path fills 10 x 5, centred.
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  t.scale(sx, sy);
  t.translate(-r.center().x(), -r.center().y());
  return t.map(path);
}

// Rounds to nearest: halfway from 0 to 255 gives 127.5 + 0.5, so 128.
QColor Mix(QColor a, QColor b, double t) {
  return QColor(Clamp255(int(a.red() + (b.red() - a.red()) * t + 0.5)),
                Clamp255(int(a.green() + (b.green() - a.green()) * t + 0.5)),
                Clamp255(int(a.blue() + (b.blue() - a.blue()) * t + 0.5)), Clamp255(int(a.alpha() + (b.alpha() - a.alpha()) * t + 0.5)));
}

QColor Shade(QColor c, double f) {
  // Factors up to 1 scale the channels and truncate. Above 1 the colour moves toward white by f -
  // 1, capped, so 1.3 is 30% white and any f of 2 or more is pure white.
  if (f <= 1) return QColor(Clamp255(int(c.red() * f)), Clamp255(int(c.green() * f)), Clamp255(int(c.blue() * f)), c.alpha());
  const double t = f - 1;
  return Mix(c, QColor(255, 255, 255, c.alpha()), std::min(1.0, t));
}

QColor Grey(QColor c) {
  const int l = (c.red() * 30 + c.green() * 59 + c.blue() * 11) / 100;
  return QColor(l, l, l, c.alpha());
}

void Desaturate(QImage& img, double amount, double brightness) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      // For example (200, 100, 0) at amount 1 and brightness 0.5 has l 119 and becomes 60 in every
      // channel.
      const double l = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100.0;
      auto f = [&](int v) { return Clamp255(int((v + (l - v) * amount) * brightness + 0.5)); };
      // Capping each channel at alpha keeps a premultiplied pixel valid.
      if (img.hasAlphaChannel() && img.format() == QImage::Format_ARGB32_Premultiplied) {
        const int a = qAlpha(c);
        img.setPixel(x, y, qRgba(std::min(a, f(qRed(c))), std::min(a, f(qGreen(c))), std::min(a, f(qBlue(c))), a));
      } else {
        img.setPixel(x, y, qRgba(f(qRed(c)), f(qGreen(c)), f(qBlue(c)), qAlpha(c)));
      }
    }
}

QImage ReviewCopy(const QImage& sheet, const std::vector<QRect>& cells) {
  // Nearest-neighbour enlargement, 3x for sheets under 400 pixels wide and 2x otherwise, keeps
  // sheet pixels as hard-edged blocks.
  const int zoom = sheet.width() < 400 ? 3 : 2;
  QImage out = sheet.convertToFormat(QImage::Format_RGB32)
                   .scaled(sheet.width() * zoom, sheet.height() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QPainter p(&out);
  p.setPen(QPen(QColor(255, 0, 255, 200), 1));
  p.setBrush(Qt::NoBrush);
  // A 1-pixel pen covers one column past the given width, hence the - 1. A 26-wide cell at zoom 3
  // is outlined from x to x + 77.
  for (const QRect& r : cells) p.drawRect(r.x() * zoom, r.y() * zoom, r.width() * zoom - 1, r.height() * zoom - 1);
  return out;
}

}  // namespace art
