#include "screens/Panels.h"

#include <string>

#include "common/Clock.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "media/Sound.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "screens/SelectScreen.h"
#include "screens/Sheets.h"
#include "screens/Text.h"

namespace {

bool IsSeat(int seat) { return seat >= 0 && seat <= 2; }

// The status line as the game last set it, so that a notice laid over it can be taken away.
std::string gStatusText;
int gStatusColour = 16;
std::string gNoticeText;   // the notice over it, while one is shown
constexpr int kStatusGlyph = 15;
constexpr int kSmallestGlyph = 9;

// The largest glyph size up to `largest` with which n letters aligned at x stay between
// left and right (a longer line is drawn in smaller letters instead of across its box).
int FittingGlyph(int n, int x, const char* align, int largest, int left, int right) {
  int w = largest;
  for (; w > kSmallestGlyph; --w) {
    const int start = x - GlyphTextOffset(n, w, align);
    if (start >= left && start + (n - 1) * (w + 2) + w <= right) break;
  }
  return w;
}

// The speech line's letters: the usual 15 while they fit the line (16 letters), smaller
// beyond, as the host's greeting to a player with an eight-letter name needs.
int SpeechGlyph(const std::string& text) { return FittingGlyph(Utf8Length(text), 144, "M", 15, 4, 292); }
std::string SpeechSize(int w) { return w == 15 ? std::string() : std::to_string(w); }

// Score-sheet glyph cells of the sheet's glyph column.
constexpr int kGlyphGutter = 0;
constexpr int kGlyphMiss = 1;
constexpr int kGlyphSpare = 12;
constexpr int kGlyphStrike = 13;
int DigitGlyph(int d) { return d + 2; }

void DrawSheetGlyph(int cell, int x, int y) {
  Blt(Back(), x, y, 11, 15, Pics.Pic_Etc, 377, 15 * cell, Rop::SrcCopy);
  PresentRect(x, y);
}

// A number of the sheet, without leading zeros (0 draws nothing); one or two digits
// are pushed right so they sit in the middle of the three-digit box.
void DrawSheetNumber(int value, int left, int step, int y) {
  if (value <= 0) return;
  const std::string digits = std::to_string(value);
  const int n = static_cast<int>(digits.size());
  const int push = n == 1 ? 7 : n == 2 ? 4 : 0;
  for (int k = 1; k <= n; ++k)
    DrawSheetGlyph(DigitGlyph(digits[static_cast<size_t>(k - 1)] - '0'), left + step * (k - 1) + push, y);
}

void DrawFaceBox(Box box, int left, int laneX, int character, int frame) {
  if (Flow.ScreenState == Screen::Title) {
    // The title screen keeps both boxes hidden.
    ShowBox(box, false);
    return;
  }
  MoveBox(box, left, 3);
  Surface& dummy = Pics.Dummy;
  Blt(dummy, 0, 0, 66, 62, Pics.Pic_LANE, laneX, 3, Rop::SrcCopy);
  StretchBlt(dummy, 0, 0, 66, 62, Pics.Pic_FACE, 324, 77 * character, 81, 77, Rop::MergePaint);
  StretchBlt(dummy, 0, 0, 66, 62, Pics.Pic_FACE, 81 * frame, 77 * character, 81, 77, Rop::SrcAnd);
  Blt(BoxPicture(box), 0, 0, 66, 62, dummy, 0, 0, Rop::SrcCopy);
  ShowBox(box, true);
}

bool InPlayOrLobby(Screen state) {
  return state == Screen::Aiming || state == Screen::Playing || state == Screen::HostLobby ||
         state == Screen::ClientAddress || state == Screen::ClientWaiting;
}

// Where a seat's speech is written: the glyph size that fits the line, its y, and the
// speaker's colour.
struct SpeechPlace {
  int glyph = 15, y = 0, colour = 25;
};

// Empties seat's speech line (letting events run when asked) and, away from the play
// and lobby screens, writes the text plainly. True when the text is still to be written
// in the speaker's colour at place.
bool BeginSpeech(const std::string& text, int seat, bool letEventsRun, SpeechPlace& place) {
  if (!IsSeat(seat)) return false;
  const int dy = kSeatStep * seat;
  Blt(Back(), 4, 96 + dy, 288, 22, Pics.Pic_Etc, 1, 391, Rop::SrcCopy);
  PresentRect(4, 96 + dy, 288);
  SetPresentWidth(30);
  if (letEventsRun) LetEventsRun();
  if (text.empty()) return false;
  place.glyph = SpeechGlyph(text);
  place.y = 101 + dy + (15 - place.glyph) / 2;
  if (!InPlayOrLobby(Flow.ScreenState)) {
    DrawGlyphText(text, 145, place.y + 1, 1, "M", SpeechSize(place.glyph));
    DrawGlyphText(text, 144, place.y, 6, "M", SpeechSize(place.glyph));
    return false;
  }
  place.colour = Roster.RosterSpeechColour[Seats.SeatCharacter[seat]] == 1 ? 32 : 25;
  return true;
}

}  // namespace

void ClearSeatPanels() {
  for (int s = 0; s < 3; ++s) Blt(Back(), 3, 3 + kSeatStep * s, 292, 117, Pics.Pic_Etc, 0, 298, Rop::SrcCopy);
}

void DrawRightPanel() {
  Blt(Back(), 298, 0, 300, 428, Pics.Pic_D_Face, 0, 0, Rop::SrcCopy);
  Blt(Back(), 370, 14, 163, 92, Pics.BACK_Moto, 370, 14, Rop::SrcCopy);
}

void ShowMarker(int seat, int character, int lit) {
  const int y = 6 + kSeatStep * seat;
  if (character == 99)
    Blt(Back(), 6, y, 26, 25, Pics.Pic_Etc, 3, 301, Rop::SrcCopy);
  else
    Blt(Back(), 6, y, 26, 25, Pics.Pic_Etc, lit != 0 ? 321 : 349, 27 * character + 1, Rop::SrcCopy);
  PresentRect(6, y);
  LetEventsRun();
}

void ShowSeatName(const std::string& text, int seat) {
  if (text.empty() || !IsSeat(seat)) return;
  const Screen state = Flow.ScreenState;
  if (state == Screen::Select) {
    DrawSelectSeat(Seats.SeatCharacter[seat], seat);
    return;
  }
  if (!(InPlayOrLobby(state) || state == Screen::Composing)) return;
  const int dy = kSeatStep * seat;
  Blt(Back(), 38, 4 + dy, 139, 31, Pics.Pic_Etc, 35, 299, Rop::SrcCopy);
  // Up to six letters at the usual size; a longer name in smaller letters, so that it
  // stays on its plate.
  const int w = FittingGlyph(Utf8Length(text), 45, "L", 18, 45, 177);
  const int y = 9 + dy + (18 - w) / 2;
  DrawGlyphText(text, 45, y + 1, 1, "L", std::to_string(w));
  DrawGlyphText(text, 44, y, 24, "L", std::to_string(w));
  // The letters show themselves as they are drawn, but a shorter name must not leave
  // the end of the one before it on the plate.
  PresentArea(38, 4 + dy, 139, 31);
}

void ShowScoreLabel(const std::string& text, int seat) {
  if (!IsSeat(seat)) return;
  const int dy = kSeatStep * seat;
  Blt(Back(), 180, 3 + dy, 115, 30, Pics.Pic_Etc, 177, 298, Rop::SrcCopy);
  if (text.empty()) return;
  DrawGlyphText(text, 230, 8 + dy, 1, "M", "21");
  DrawGlyphText(text, 230, 8 + dy, 16, "M", "21");
}

void ShowStatus(const std::string& text, int colour) {
  gStatusText = text;
  gStatusColour = colour;
  gNoticeText.clear();
  Blt(Back(), 2, 371, 293, 24, Pics.BACK_Moto, 2, 371, Rop::SrcCopy);
  PresentRect(2, 371, 288);
  LetEventsRun();
  SetPresentWidth(30);
  if (text.empty()) return;
  DrawGlyphText(text, 140, 374, 1, "M", "");
  DrawGlyphText(text, 139, 373, colour, "M", "");
}

void ShowStatusNotice(const std::string& text, int colour) {
  gNoticeText = text;
  Blt(Back(), 2, 371, 293, 24, Pics.BACK_Moto, 2, 371, Rop::SrcCopy);
  PresentRect(2, 371, 288);
  SetPresentWidth(30);
  if (text.empty()) return;
  // The largest letters with which the whole line stays inside the status bar.
  const int size = FittingGlyph(Utf8Length(text), 139, "M", kStatusGlyph, 3, 295);
  const std::string style = std::to_string(size);
  const int y = 373 + (kStatusGlyph - size) / 2;
  DrawGlyphText(text, 140, y + 1, 1, "M", style);
  DrawGlyphText(text, 139, y, colour, "M", style);
}

void RestoreStatus() { ShowStatus(gStatusText, gStatusColour); }

const std::string& StatusLineText() { return gNoticeText.empty() ? gStatusText : gNoticeText; }

void ShowSpeechAtOnce(const std::string& text, int seat) {
  SpeechPlace place;
  if (!BeginSpeech(text, seat, false, place)) return;
  DrawGlyphText(text, 144, place.y, place.colour, "M", SpeechSize(place.glyph));
}

void ShowSpeech(const std::string& text, int seat) {
  SpeechPlace place;
  if (!BeginSpeech(text, seat, true, place)) return;
  const int w = place.glyph, y = place.y, colour = place.colour;
  const int speaker = Seats.SeatCharacter[seat];

  // A line the character has recorded is spoken by the character's own voice. A text
  // marked with "α" may quote anybody's recorded line; the last one found is spoken.
  int voiceCharacter = -1, voiceLine = -1;
  for (int line = 7; line <= 8; ++line) {
    if (voiceCharacter < 0 && text == Roster.RosterLines[speaker][line]) {
      voiceCharacter = speaker;
      voiceLine = line;
    }
  }
  if (text.find("α") != std::string::npos) {
    for (int r = 0; r < kRosterSize; ++r)
      for (int line = 7; line <= 8; ++line) {
        const std::string& recorded = Roster.RosterLines[r][line];
        if (!recorded.empty() && text.find(recorded) != std::string::npos) {
          voiceCharacter = r;
          voiceLine = line;
        }
      }
  }

  std::string style = SpeechSize(w);
  if (voiceCharacter >= 0) {
    style += "MUTE";
    PlayVoice(voiceCharacter, voiceLine);
  }
  Flow.TalkingCharacter = speaker;
  style += (Flow.TurnSeat != -1 && Flow.TurnSeat == seat) ? "BTalk" : "ETalk";
  DrawGlyphText(text, 144, y, colour, "M", style);
}

void ShowFaceLeft(int character, int frame) { DrawFaceBox(Box::Face, 300, 0, character, frame); }

void ShowFaceRight(int character, int frame) { DrawFaceBox(Box::Face2, 529, 229, character, frame); }

void ShowPopup(int word) {
  RedrawLane();
  if (word < 0 || word >= 24) return;
  const int sx = Cells.PopupX[word], sy = Cells.PopupY[word];
  StretchBlt(Back(), 320, 160, 240, 98, Pics.Pic_POP_M, sx, sy, 160, 65, Rop::SrcAnd);
  StretchBlt(Back(), 320, 160, 240, 98, Pics.Pic_POP, sx, sy, 160, 65, Rop::SrcPaint);
  // The lane has just been presented; the word must be on screen through the caller's wait.
  if (BackPersistent()) PresentArea(320, 160, 240, 98);
  else PresentDirect(320, 160, 240, 98);
  LetEventsRun();
}

void DrawSheetMark(int seat, int column, int kind, int value) {
  SetBackPersistent(true);
  if (Flow.ScreenState == Screen::Title || !IsSeat(seat)) return;
  const int c = column;
  const int marksY = 58 + kSeatStep * seat;
  const int numbersY = 77 + kSeatStep * seat;
  switch (kind) {
    case 0: {
      int x = c <= 10 ? 28 * c - 23 : (Frames.FrameMark[seat][10] == 1 ? 282 : 270);
      int cell;
      if (value >= 1 && value <= 9) {
        cell = DigitGlyph(value);
      } else if (value <= 0) {
        cell = kGlyphGutter;
      } else if (value == 10) {
        cell = kGlyphStrike;
        // A strike of frames 1..9 fills the second-ball box; frame 10 keeps both boxes.
        if (c <= 9) x = 28 * c - 10;
      } else {
        cell = value;   // the ringed split marks
      }
      DrawSheetGlyph(cell, x, marksY);
      break;
    }
    case 1: {
      const int x = c == 11 ? 283 : 28 * c - 10;
      int cell;
      const int first11 = Frames.FirstBallPins[seat][11];
      if (c == 11 && first11 < 10 && first11 + Frames.SecondBallPins[seat][11] == 10)
        cell = kGlyphSpare;
      else if ((c == 10 && value == 11) || (c == 11 && value == 10))
        cell = kGlyphStrike;
      else if (value == 10)
        cell = kGlyphSpare;
      else if (value >= 1 && value <= 9)
        cell = DigitGlyph(value);
      else if (value == 0)
        cell = kGlyphMiss;
      else
        cell = kGlyphGutter;
      DrawSheetGlyph(cell, x, marksY);
      break;
    }
    case 2:
      DrawSheetNumber(value, 28 * Frames.ScoringFrame - 25, 8, numbersY);
      break;
    case 3:
      DrawSheetNumber(value, 263, 7, numbersY);
      break;
    default:
      break;
  }
}

void SayVoicedLine(int k, int roster, int seat) {
  if (k < 0 || k > 1 || roster < 0 || roster >= kRosterSize) return;
  // The speech panel knows the voiced lines by their text and plays the voice itself.
  ShowSpeech(Roster.RosterLines[roster][7 + k], seat);
}
