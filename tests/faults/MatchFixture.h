// What the match fault tests share: score sheets that can be compared between copies
// of the game, a player at the mouse who throws straight balls, and a whole copy of the
// game joined to a relay in a process of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FaultFixture.h"
#include "net/Protocol.h"

// Paints each glyph cell of the score sheet in a colour of its own, so that the marks
// drawn on the sheet show in the canvas's pixels (the blank sheets are black).
void PaintSheetCells();

// The score sheet of a seat as the player sees it (its marks and numbers), as a short
// text: two copies show the same sheet exactly when their texts are equal.
std::string SheetPrint(int seat);

// When the player at this machine is to aim: a straight throw from where the ball lies.
void ThrowStraightWhenAsked();

// A BALL payload that is a strike on a full rack.
std::string StrikePayload();

// A copy of the game in a child process: it joins the relay through the client lobby
// (typing the address), plays the match the room's first player starts to its end and
// reports what it saw. Its clock skips the game's fixed pauses but waits for the
// network in real time, so the relay's bounds and its own are measured alike.
struct CopyReport {
  bool done = false;
  std::string sheets[3];     // after the game
  std::int64_t longestWaitMs = 0;
  std::vector<std::string> boxes;
  int ownSlot = 0;
  std::string room;          // the room code the relay gave
};

class GameCopy {
 public:
  GameCopy() = default;
  GameCopy(const GameCopy&) = delete;
  GameCopy& operator=(const GameCopy&) = delete;
  // Starts the copy; it joins at once. False when the process could not be made. With
  // startWith, the copy, when it is the room's first player, starts the match with NEXT
  // as soon as that many players are in.
  bool Start(const std::string& name, int character, const std::string& address, int startWith = 0);
  // Waits (real time) for its report; false when none came in time.
  bool Wait(CopyReport& report, int timeoutMs);
  pid_t Pid() const { return child_.Pid(); }

 private:
  ChildProcess child_;
};

// Reads a whole report line from fd (blocking up to timeoutMs).
bool ReadLine(int fd, std::string& line, int timeoutMs);
