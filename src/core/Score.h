// Score keeping: recording each ball, recognising strikes, spares and splits, the
// words and sounds that announce a ball, the running totals, and the rules of the
// tenth frame. Works on the shared frame table (Frames), the rack (Rack) and PinsDown.
//
// What the score sheet must show goes to a ScoreSink, so the same rules serve the game
// on screen (the flow's ScreenScore) and whole games played without a window (tests, tools,
// benchmarks). Every call a sink receives is made at the moment the game makes it.
//
// One ball of a game, in the order the game loop makes the calls (seat s, frame j with
// 11 for the tenth frame's bonus balls, ball index k):
//   1. k = PrepareBall(s, j, k, GameKind); a negative result skips the ball. In the
//      challenge the single ball of a frame comes back as k = 1: it is handled as a
//      second ball and the frame has no other.
//   2. (lane, panels, ball label)  AnnounceSplit(s, j, k, sink) before a second ball.
//   3. (the throw: BallX, the release values, RollBall; it leaves PinsDown)
//   4. CheckLateFalls(k), then RecordBall(s, j, k, GameKind == GameMode::Challenge, sink).
//   5. (effect 4, the banner slides down, 500 ms)  CheckPunchOut(s, j, sink).
//   6. (the characters' lines, which read FrameMark and PinsDown as RecordBall left them)
//   7. SweepDeck(s, j, k, GameKind), redraw the lane, the banner slides up.
// After the balls of (s, j): TotalFrames(s, j, sink). After frame 10, outside the
// challenge and while BonusPending(s) is 0: BonusPending(s) = 1, play frame index 11
// for the same seat the same way, TotalFrames(s, 11, sink), and go on with the next
// seat's frame 10. PlayScoredGame below is exactly this loop without the drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/State.h"

// Receives what the score keeping shows, in order.
struct ScoreSink {
  virtual ~ScoreSink() = default;
  // One entry of the score sheet (DrawSheetMark): kind 0 first-ball box, 1 second-ball
  // box of column 1..11, 2 running score of frame Frames.ScoringFrame written in
  // column's pass, 3 the total box.
  virtual void Mark(int seat, int column, int kind, int value) = 0;
  // A popup word over the lane (0..23), the streak word already chosen.
  virtual void Popup(int word) = 0;
  virtual void Sound(int effect) = 0;
  virtual void Wait(int ms) = 0;
  // A ball is about to be played (called by PlayScoredGame only; lets a sink group what
  // it receives by ball).
  virtual void BallStarts(int /*seat*/, int /*frame*/, int /*ball*/) {}
};

// A sink that shows nothing and never waits.
ScoreSink& SilentScore();

// Empties the frame tables of every seat (frame indices 0..15) and BonusPending.
void ClearFrameTable();

// The split the standing pins of a rack make (14: 4-6-7-10; 15: 7-8-10, 6-7-10,
// 4-7-10; 16: 7-10, 8-10, 7-9), 0 for none.
int SplitCodeOf(const PinRack& rack);

// Records the ball after the pin action and the late falls: for a first ball the
// split check on the shared rack and the first-ball entry, otherwise the second-ball
// entry. Reads and may change PinsDown (a split code for a ringed first ball, 10 for a
// spare).
void RecordBall(int s, int j, int k, bool challenge, ScoreSink& sink);
void RecordFirstBall(int s, int j, ScoreSink& sink);
void RecordSecondBall(int s, int j, bool challenge, ScoreSink& sink);

// Recomputes every running total of seat s from frame 1 to j; SeatTotal ends as the
// sum of the frames resolved so far.
void TotalFrames(int s, int j, ScoreSink& sink);

// The word 0..23 a popup shows: a strike (12) becomes the word of the streak it makes
// (Double!, TURKEY!, ... Perfect! for the eleventh in a row); other words stay.
int StreakWord(int word, int frame, int seat);
// The streak word on the sink, then an 800 ms pause.
void ThrowPopup(int word, int frame, int seat, ScoreSink& sink);

// Before a second ball facing a split: the SPRIT word, effect 21 and a 700 ms pause.
void AnnounceSplit(int s, int j, int k, ScoreSink& sink);
// Three strikes in the tenth (frame index 10 or 11, all three tenth-frame balls 10):
// PUNCH OUT! and a further second's pause. Returns whether it was shown.
bool CheckPunchOut(int s, int j, ScoreSink& sink);

// Sets up the pins of the shared rack for ball k of frame j (1..11) of seat s and says
// whether it is thrown: the ball index to play (1 for the challenge's single ball), or
// -1 when the ball is skipped (the second ball after a strike; the bonus balls the
// tenth frame does not earn). A second ball faces the pins the seat's first ball left
// (LeftStanding), except the second bonus ball after a bonus strike, which gets a full
// rack.
int PrepareBall(int s, int j, int k, GameMode gameKind);
// After a ball: fallen pins are swept, the states saved as LeftStanding of the seat and
// the pins put back at their home positions; after a strike (mark 2) or a second ball
// the deck is set for the display of the next ball (a full rack, or an empty deck in
// the challenge).
void SweepDeck(int s, int j, int k, GameMode gameKind);

// ---- whole games without a window ---------------------------------------------------------

// Throws ball k of seat s in frame j on the shared rack, which PrepareBall has set. It
// must leave PinsDown and the rack as the roll, the pin action and the late falls leave
// them (ThrowHeadless does that from the release values). Returning false ends the
// game at this ball, unrecorded.
using BallThrower = std::function<bool(int s, int j, int k)>;

// The order of turns of a game, the same for the game on screen and the games played
// without a window: frame by frame (1..10), seat by seat (0..2); each seat plays its whole
// tenth frame and then, outside the challenge, its bonus balls (frame index 11, once:
// BonusPending) before the next seat's tenth. TurnSeat follows the seats, empty ones too;
// an empty seat is passed over, and so is a seat that empties during its tenth frame (a
// player who left). BallCell is the ball of the seat's character.
class TurnPlayer {
 public:
  virtual ~TurnPlayer() = default;
  // Before each frame's first seat.
  virtual void FrameStarts(int /*j*/) {}
  // Each seat as its turn comes in frames 1..10, an empty one too, before its frame.
  virtual void SeatComes(int /*s*/) {}
  // The balls of seat s in frame index j (11: the bonus balls); false ends the game.
  virtual bool PlayFrame(int s, int j) = 0;
};
// Plays the turns of a game in order; false when the player ended the game early.
bool PlayTurns(GameMode gameKind, TurnPlayer& player);

// Plays a whole game for the occupied seats (SeatActive not 0) with the rules above:
// clears the frame table, racks the pins, seat by seat and frame by frame, each seat's
// whole tenth frame with its bonus balls before the next seat's. Leaves the frame
// table and SeatTotal as the game does. Random draws come from the game's generator in
// the game's order (the split announcement before the ball place). Returns false when
// the thrower ended the game early.
bool PlayScoredGame(GameMode gameKind, const BallThrower& throwBall, ScoreSink& sink);

// Plays seat 0 alone (every other seat left empty) through a game whose balls knock
// down the given counts, in the order the game throws them; in the challenge, the pins
// each ball knocks from its set-up. Each count fells the lowest-numbered standing pins,
// so counts never make a split or a late fall. Stops quietly when the counts run out
// (the totals stay as the last totalling pass left them). Returns an empty text, or
// what was wrong with the counts: a count the pins left cannot give, or more counts
// than the game has balls.
std::string ScoreCounts(const std::vector<int>& counts, bool challenge, ScoreSink& sink);
