// Surfaces and raster copies.
//
// Everything the player sees is made by copying rectangles between 32-bit RGB
// buffers with four raster operations. These are plain C++ and exact to the
// pixel: the masks, the transparent sprites and the glyph colouring all depend
// on the AND/OR arithmetic below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 0x00RRGGBB; the top byte is always 0.
using Pixel = std::uint32_t;
inline constexpr Pixel kBlack = 0x000000;
inline constexpr Pixel kWhite = 0xFFFFFF;

inline constexpr Pixel Rgb(int r, int g, int b) {
  return (static_cast<Pixel>(r & 255) << 16) | (static_cast<Pixel>(g & 255) << 8) | static_cast<Pixel>(b & 255);
}

struct Surface {
  int w = 0, h = 0;
  std::vector<Pixel> px;

  Surface() = default;
  Surface(int width, int height, Pixel fill = kBlack) { Resize(width, height, fill); }
  void Resize(int width, int height, Pixel fill = kBlack) {
    w = width;
    h = height;
    px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Pixel At(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
  Pixel& At(int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
  void Fill(Pixel c) { px.assign(px.size(), c); }
};

enum class Rop {
  SrcCopy,     // dest = src
  SrcAnd,      // dest = dest AND src
  SrcPaint,    // dest = dest OR src
  MergePaint,  // dest = (NOT src) OR dest
};

// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst. Parts that fall
// outside either surface are clipped away.
void Blt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, Rop op);

// Scaled copy: nearest source pixel; where the copy shrinks, the source pixels that
// land on one destination pixel are combined with AND, so dark outlines survive.
void StretchBlt(Surface& dst, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy, int sw, int sh,
                Rop op);

// Writes into target the mask of the w x h rectangle at the origin of src: white
// where the source pixel is exactly black, black everywhere else.
void BuildMask(Surface& target, const Surface& src, int w, int h);
