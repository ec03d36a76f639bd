// Pin drawing and the lane animations.
#pragma once

#include <string>

void DrawPins();
void RedrawLane();
void CheckLateFalls(int k);
void PlayLateFall(int c);
void SlideBanner(const std::string& cmd);
