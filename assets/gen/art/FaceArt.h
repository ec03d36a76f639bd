// The fifteen characters' faces, painted from a description of each person.
#pragma once

#include <QColor>
#include <QPainter>

namespace art {

// The looks of one row of the face sheet, in column order (the mask column excepted).
enum class FaceLook { TalkA, TalkB, Hold, Idle, Boss };

constexpr int kFaceW = 81;
constexpr int kFaceH = 77;
constexpr int kCharacters = 15;

// Paints character r (roster index 0..14) in face-cell units (81 x 77).
void PaintFace(QPainter& p, int r, FaceLook look);

// A colour that belongs to the character (icon wells, seat accents).
QColor CharacterTheme(int r);

}  // namespace art
