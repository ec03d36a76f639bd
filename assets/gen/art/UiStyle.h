// The look shared by every screen: colours of panels, wells and plates, and the
// bevelled plate painter. Pieces that the game copies from one sheet onto another
// (seat-kind icons onto the select panels, glyphs into the score sheet) rely on
// these colours being the same everywhere.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace art::ui {

inline const QColor kNightTop(18, 26, 58);      // screen backgrounds, top
inline const QColor kNightBottom(6, 10, 28);    // screen backgrounds, bottom
inline const QColor kPanelTop(38, 56, 112);     // seat panels
inline const QColor kPanelBottom(20, 30, 70);
inline const QColor kPanelEdge(120, 150, 220);
inline const QColor kWell(12, 18, 40);          // inset wells (text, portraits, status)
inline const QColor kWellEdge(70, 90, 150);
inline const QColor kTextWell(24, 34, 74);      // the select screen's text well
inline const QColor kSheetPaper(250, 247, 236); // score-sheet boxes and glyph cells
inline const QColor kSheetLine(60, 70, 110);
inline const QColor kGold(236, 196, 84);

// Which line of a 3-pixel frame a pixel lies on: 0 none, 1 outer, 2 middle, 3 inner.
// The frame stencils, the coloured frames and the frames painted into the
// backgrounds all use it, so a frame drawn by the game lands exactly on them.
int FrameRing(int x, int y, int w, int h);
inline const QRgb kRedRing[4] = {0, qRgb(140, 12, 24), qRgb(238, 52, 52), qRgb(255, 156, 140)};
inline const QRgb kGreyRing[4] = {0, qRgb(92, 98, 116), qRgb(168, 174, 190), qRgb(226, 230, 240)};

// A rounded plate with a vertical gradient, a light upper edge and a dark lower one.
void Plate(QPainter& p, const QRectF& r, double radius, QColor top, QColor bottom, QColor edge);
// An inset well: dark fill, a dark upper edge and a light lower one.
void Well(QPainter& p, const QRectF& r, double radius, QColor fill, QColor edge);
// A background of night blue with faint diagonal light and a few stars.
void NightBackground(QPainter& p, const QRectF& r, unsigned seed);

}  // namespace art::ui
