// The seat panels of the left half, the status and speech lines, the talking-face
// boxes over the lane, the popup words and the score sheet.
//
// Seat s owns the panel band starting at canvas y 3 + 123s.
#pragma once

#include <string>

// Seat s owns the panel band from canvas y 3 + kSeatStep * s.
inline constexpr int kSeatStep = 123;

// The three seat panels, empty.
void ClearSeatPanels();
// The right half's plain background with the title's emblem: lobbies, results, ranking.
void DrawRightPanel();

// Marker icon of a seat: character 99 gives the blank marker, otherwise the
// character's roster icon, in colour when lit is non-zero and grey when it is zero.
void ShowMarker(int seat, int character, int lit);
// Name plate with the seat's name (play and lobby screens), or the select screen's
// seat panel while characters are being chosen.
void ShowSeatName(const std::string& text, int seat);
// Score-label box, with the text centred in it when there is one.
void ShowScoreLabel(const std::string& text, int seat);
// The status line under the panels; an empty text only clears it.
void ShowStatus(const std::string& text, int colour);
// A passing notice in the status line (how long a network wait lasts), in letters
// small enough for the whole text to fit; the line the game set stays remembered.
void ShowStatusNotice(const std::string& text, int colour);
// Shows the line the game last set with ShowStatus again, over a notice.
void RestoreStatus();
// The text the status line shows now (the notice while one is up).
const std::string& StatusLineText();
// A seat's speech line; during play it talks with a face box and, for the lines a
// character has recorded, with the character's own voice.
void ShowSpeech(const std::string& text, int seat);
// The speech line drawn whole at once, without the talking face, the letter-by-letter
// pace or a voice (received lines that come faster than they could be spoken).
void ShowSpeechAtOnce(const std::string& text, int seat);
// A face of character (roster index) in frame column 0..5 of Pic_FACE, in the left
// (FACE, over the lane's top-left corner) or right (FACE2, top-right) box.
void ShowFaceLeft(int character, int frame);
void ShowFaceRight(int character, int frame);
// Popup word 0..23 over the freshly redrawn lane.
void ShowPopup(int word);
// One mark or number of the score sheet: kind 0 first ball, 1 second ball of
// column 1..11, 2 running score of Frames.ScoringFrame, 3 final total.
void DrawSheetMark(int seat, int column, int kind, int value);
// The character r says its voiced line k (0 or 1, its lines 7 and 8) in seat s's speech
// line; the speech recognises the recorded line and plays the voice.
void SayVoicedLine(int k, int roster, int seat);
