/*
 * Implements the raster copies. Blt clips the rectangle against both surfaces and applies one
 * raster operation row by row. StretchBlt maps each destination pixel to a span of source pixels,
 * ANDs that span together and combines the result through Apply. BuildMask turns exact black into
 * white and everything else into black.
 */
#include "platform/Surface.h"

#include <algorithm>

namespace {

inline Pixel Apply(Pixel d, Pixel s, Rop op) {
  switch (op) {
    case Rop::SrcCopy: return s;
    case Rop::SrcAnd: return d & s;
    case Rop::SrcPaint: return d | s;
    // Masking keeps NOT s from setting the top byte, so the result stays in 0x00RRGGBB form.
    case Rop::MergePaint: return (~s & 0xFFFFFF) | d;
  }
  return s;
}

// Source span [first, last) that destination index i of a d-long run maps to on an
// s-long source run: the nearest pixel when enlarging, every covered pixel when shrinking.
inline void Span(int i, int d, int s, int& first, int& last) {
  // Enlarging 2 to 4, i = 3 gives first 6/4 = 1 and last 8/4 = 2, so one pixel; shrinking 4 to 2,
  // i = 1 gives [2, 4), two pixels.
  first = static_cast<int>(static_cast<long long>(i) * s / d);
  last = static_cast<int>(static_cast<long long>(i + 1) * s / d);
  // When enlarging, integer division can make both ends equal (d = 4, s = 2, i = 0 gives 0 and 0),
  // so at least one pixel is taken.
  if (last <= first) last = first + 1;
}

}  // namespace

void Blt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, Rop op) {
  // Clip against the source and the destination together.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.w - sx, dst.w - dx});
  h = std::min({h, src.h - sy, dst.h - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    const Pixel* s = &src.px[static_cast<size_t>(sy + y) * static_cast<size_t>(src.w) + static_cast<size_t>(sx)];
    Pixel* d = &dst.px[static_cast<size_t>(dy + y) * static_cast<size_t>(dst.w) + static_cast<size_t>(dx)];
    switch (op) {
      case Rop::SrcCopy: std::copy(s, s + w, d); break;
      case Rop::SrcAnd: for (int x = 0; x < w; ++x) d[x] &= s[x]; break;
      case Rop::SrcPaint: for (int x = 0; x < w; ++x) d[x] |= s[x]; break;
      case Rop::MergePaint: for (int x = 0; x < w; ++x) d[x] |= (~s[x] & 0xFFFFFF); break;
    }
  }
}

void StretchBlt(Surface& dst, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy, int sw, int sh,
                Rop op) {
  // Equal sizes need no scaling, so Blt does the copy with its clipping instead.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (dw == sw && dh == sh) {
    Blt(dst, dx, dy, dw, dh, src, sx, sy, op);
    return;
  }
  for (int j = 0; j < dh; ++j) {
    int ty = dy + j;
    if (ty < 0 || ty >= dst.h) continue;
    int y0, y1;
    Span(j, dh, sh, y0, y1);
    for (int i = 0; i < dw; ++i) {
      int tx = dx + i;
      if (tx < 0 || tx >= dst.w) continue;
      int x0, x1;
      Span(i, dw, sw, x0, x1);
      // Starting from white lets AND keep only the bits that every covered pixel shares; a span
      // lying wholly outside the source leaves any false and the destination pixel untouched.
      Pixel acc = 0xFFFFFF;
      bool any = false;
      for (int y = y0; y < y1; ++y) {
        int yy = sy + y;
        if (yy < 0 || yy >= src.h) continue;
        for (int x = x0; x < x1; ++x) {
          int xx = sx + x;
          if (xx < 0 || xx >= src.w) continue;
          acc &= src.At(xx, yy);
          any = true;
        }
      }
      if (!any) continue;
      Pixel& d = dst.At(tx, ty);
      d = Apply(d, acc, op);
    }
  }
}

void BuildMask(Surface& target, const Surface& src, int w, int h) {
  // Only the top-left w x h block of src is read, and target pixels outside it keep their values.
  w = std::min({w, src.w, target.w});
  h = std::min({h, src.h, target.h});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) target.At(x, y) = src.At(x, y) == kBlack ? kWhite : kBlack;
}
