// The things on the lane: pins in their poses and the bowling balls.
#pragma once

#include <QImage>
#include <QPainter>

namespace art {

// Paints pose cell 0..19 in cell units (79 x 49): 1 upright, 2 and 6 teetering,
// 3, 4 tipping left, 5 lying head left, 7, 8 tipping right, 9 lying head right,
// 10..17 lying at other angles and places, 18 and 19 knocked flying.
void PaintPinPose(QPainter& p, int pose);

// Ball c (0..14) as a size x size layer, transparent around the ball.
QImage PaintBall(int c, int size);

}  // namespace art
