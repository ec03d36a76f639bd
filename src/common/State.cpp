/*
 * Holds the one instance of each program-wide state structure, and a reset that puts them all back
 * to their defaults while keeping the program folder.
 */
#include "common/State.h"

ScreenFlow Flow;
SeatTable Seats;
UserRecord User;
RosterTable Roster;
TopTenTable TopTen;
CellTables Cells;
FrameTable Frames;
PinRack Rack;
ThrowState Ball;
NetGlobals Net;
ChatMemory Chat;
ProgramValues Program;

void ResetAllState() {
  // Copied out first because assigning ProgramValues{} below would clear it.
  std::string folder = Program.ProgramFolder;
  Flow = ScreenFlow{};
  Seats = SeatTable{};
  User = UserRecord{};
  Roster = RosterTable{};
  TopTen = TopTenTable{};
  Cells = CellTables{};
  Frames = FrameTable{};
  Rack = PinRack{};
  Ball = ThrowState{};
  Net = NetGlobals{};
  Chat = ChatMemory{};
  Program = ProgramValues{};
  Program.ProgramFolder = folder;
}
