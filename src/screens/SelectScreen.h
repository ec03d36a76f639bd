// The character-select screen's pictures: the face grid and the three seat panels with
// the picked characters, their best scores, stakes and seat kinds.
#pragma once

struct Surface;

// Looks of a face: columns of a character's row in Pic_FACE.
inline constexpr int kPickedLook = 0;
inline constexpr int kOpenLook = 3;
inline constexpr int kChallengerLook = 5;
inline constexpr int kSilhouette = -1;   // the mask cell used for both steps

inline constexpr int kFaceW = 81, kFaceH = 72;

// Masked face of character r in the given look onto dst at (x, y): the mask whitens
// the face area and keeps the background around it; the look (its surroundings are
// white) then lays the face in. The mask in both steps leaves a black silhouette.
void LayFace(Surface& dst, int x, int y, int r, int look);
// A grid face composed in Dummy over its clean background, then copied in one go.
void ComposeGridFace(int r, int look);
// The look of a face in the grid: locked characters are silhouettes; the current
// challenger shows its challenge look only in story mode, where it may be picked.
int GridLook(int r);
// Character p in seat panel q: face, name, best score, and in story mode the stakes
// (seat 0, the user's own character, shows the purse and the total stake, which is
// worked out here from the opponents picked). The user's own character makes its seat
// human.
void DrawSelectSeat(int p, int q);
// The seat-kind button of seat s (human or COM).
void DrawSeatKindIcon(int s);
