// The glyph renderer: every text on the canvas, written letter by letter.
#pragma once

#include <string>

// Draws a line of full-width characters at (x, y) (y is the top of the glyph cells),
// each glyph filled with the colour swatch `colour` (0..39) of Pic_Font and laid
// transparently over the canvas, presenting each letter as soon as it is drawn.
// align: "L" left edge at x, "R" line ends at x, anything else centred on x.
// style: a size ("15", "20", ...), "BUTTON" (17 x 20 cells), or a text holding the
// talking markers "BTalk" (right face box talks), "ETalk" (left face box talks) and
// "MUTE" (no blip per letter because a recorded voice plays).
//
// The text is rewritten in place the way the screen shows it: the first "α" becomes
// "_" and everything is widened to full-width forms. Stored names passed here
// therefore keep their full-width form.
void DrawGlyphText(std::string& text, int x, int y, int colour, const std::string& align,
                   const std::string& style);
// For texts that are not kept (literals, numbers formatted on the spot).
void DrawGlyphText(const std::string& text, int x, int y, int colour, const std::string& align,
                   const std::string& style);

// Cell geometry of a style: w x h of one glyph (15 x 15 unless sized; BUTTON 17 x 20).
void GlyphCellSize(const std::string& style, int& w, int& h);
// How far left of x a line of n glyphs of width w starts for an alignment.
int GlyphTextOffset(int n, int w, const std::string& align);
