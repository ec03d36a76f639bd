// The two-button bar at the bottom right of the select, lobby and results screens
// (buttons 116 x 33 at Flow.ButtonX, on the canvas strip y 389..421).
#pragma once

// Draws both buttons, `hovered` (0 or 1) with the red frame and the other with the
// grey one (-1: both grey), and refreshes the canvas.
void DrawButtonBar(int hovered);
// Mouse over the bar: frames the button under the mouse red and the other grey.
// Outside both buttons nothing changes, so the last hovered button stays red.
void ButtonBarHover(int x, int y);
// Draws one button frame at canvas x on the strip (no refresh): screens with a
// single button.
void DrawButtonFrame(int x, bool hovered);
