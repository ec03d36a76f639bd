// Program-wide game state.
//
// The game keeps one set of program-wide variables that every subsystem reads
// and writes directly, grouped here into one structure per concern. The names
// of the fields are the game's own names. Flags are integers tested for
// non-zero; True is stored as -1 where the game stores a flag in its records.
// Frames are numbered from 1 and pins from 1 to 10; seats, roster indices,
// table places, sound numbers and cell indices from 0.
#pragma once

#include <string>

inline constexpr int kSeatSlots = 4;     // seats 0..2, plus a fourth that is cleared but never used
inline constexpr int kRosterSize = 15;
inline constexpr int kRosterLineSlots = 10;
inline constexpr int kTopTen = 10;
inline constexpr int kFrameSlots = 16;   // frame indices 0..15 (1..10 played, 11 the tenth frame's bonus balls)
inline constexpr int kChatHistory = 50;
inline constexpr int kRecentHosts = 6;

// What screen is up: the canvas's mouse handlers dispatch on it. The title is also the
// signal that stops every running loop (a game, a wait, a slide) at its next step.
enum class Screen {
  Title = 0,
  Aiming = 1,          // a human at this machine holds the ball
  Select = 3,          // character select
  Ranking = 4,
  Playing = 5,         // a game runs and no one aims here
  HostLobby = 6,       // the host's lobby and continue screens
  Results = 7,
  Composing = 9,       // a screen is being drawn: clicks are ignored
  ClientAddress = 10,  // the client types the host's address
  ClientWaiting = 12,  // the client waits for START
};

// Who sits in a seat.
enum class SeatKind {
  Empty = 0,
  Human = 1,   // a person at this machine
  Com = 2,     // a character the computer plays
  Remote = 3,  // a person at another copy of the game
};

// The kind of game; every network game is a money game.
enum class GameMode {
  Free = 0,
  Money = 1,
  Challenge = 2,
  Ranking = 4,   // the ranking screen is up
};

// This copy's part in a network match.
enum class Role {
  Local = 0,
  Client = 1,
  Host = 2,
};

// What screen is up, and the values its mouse handlers dispatch on.
struct ScreenFlow {
  Screen ScreenState = Screen::Composing;
  GameMode GameKind = GameMode::Free;
  Role NetRole = Role::Local;
  int TurnSeat = -1;        // seat whose turn it is; -1 outside a game
  int SeatCount = 0;        // occupied seats counted at game start
  int OwnSlot = 1;          // this machine's own player's slot (1-based)
  int HoverItem = -1;       // what the mouse was last found over (title, select screen)
  int LastMenuHighlight = -1;
  int MenuTop[8] = {};
  int ButtonX[2] = {332, 448};
  int IconX[kRosterSize] = {};
  int IconY[kRosterSize] = {};
  int GridX[kRosterSize] = {};
  int GridY[kRosterSize] = {};
  int TalkingCharacter = 0;
};

// The three seats of a game (index 3 exists for the tables' sake and stays empty).
struct SeatTable {
  SeatKind SeatActive[kSeatSlots] = {};
  int SeatPick[kSeatSlots] = {-1, -1, -1, -1};
  int SeatCharacter[kSeatSlots] = {};
  std::string SeatName[kSeatSlots];
  int SeatTotal[kSeatSlots] = {};
  int ChallengeAlive[kSeatSlots] = {};
};

// The user's own record and settings.
struct UserRecord {
  std::string PlayerName = "レイン";
  int PlayerCharacter = 0;
  int Purse = 9000;
  int Stake = 0;
  int MoneyWon = 0;
  int BestScore = 0;
  int GamesPlayed = 0;
  int AverageGames = 0;
  int AverageSum = 0;
  int GradePoints = 1;
  int Trophies[10] = {};
  int SpeedSetting = 1;     // 0 fast, 1 normal, 2 slow
  int MidiOn = -1;
  int WaveOn = 1;
  int VoiceOn = -1;
  int ReservedRecord[2] = {};   // two reserved record integers (settings file lines 23-24)
  int ReservedInts[10] = {};    // ten reserved integers (settings file lines 5-14)
};

// A character's speech lines (RosterLines), by the moment it says them.
enum RosterLine : int {
  kLineFirstBall = 0,    // a COM before its first ball of a frame
  kLineSecondBall = 1,   // a COM before its second ball
  kLineOwnStrike = 2,    // a COM after its own strike
  kLineOpenFrame = 3,    // a COM whose frame stays open
  kLineSpare = 4,        // a COM when a human in another seat makes a spare
  kLineBeaten = 5,       // an opponent that lost to the own seat in a money game
  kLineTaunt = 6,        // never shown
  kLinePraise = 7,       // a COM when a human strikes: voiced (_1)
  kLineDismay = 8,       // a human's weak first ball, or a COM that beat the own seat: voiced (_2)
  kLineGreeting = 9,     // under the character on the select screen
};

// The fifteen characters.
struct RosterTable {
  std::string RosterName[kRosterSize];
  int RosterState[kRosterSize] = {};    // 0 locked, 1 open, 2 current challenger
  std::string RosterMax[kRosterSize];   // best score, held as decimal text
  int RosterStake[kRosterSize] = {};
  int RosterReserved[kRosterSize][2] = {};  // 300 and 100; stored, read by nothing else
  double RosterHookLimit[kRosterSize] = {};
  int RosterBall[kRosterSize] = {};
  int RosterSpeechColour[kRosterSize] = {};
  std::string RosterLines[kRosterSize][kRosterLineSlots];
  int RosterPicked[kRosterSize] = {};
};

// The top-10 table, place 0 best.
struct TopTenTable {
  std::string HighScoreName[kTopTen];
  int HighScoreScore[kTopTen] = {};
  std::string HighScoreDate[kTopTen];
};

// The popup words over the lane (cells of Pic_POP), by number.
enum PopupWord : int {
  kWordGreat = 0,
  kWordNice = 1,
  kWordWonderful = 2,
  kWordExciting = 3,
  kWordMiracle = 4,
  kWordFortune = 5,      // good fortune: a two-pin split cleared
  kWordSpare = 6,
  kWordGutter = 7,
  kWordSplit = 8,        // the cell reads SPRIT
  kWordPunchOut = 9,
  kWordGameSet = 10,
  kWordGoodWishes = 11,  // never shown
  kWordStrike = 12,
  kWordDouble = 13,
  kWordTurkey = 14,
  kWordFourBagger = 15,
  kWordPerfect = 16,
  kWordWorst = 17,       // never shown
  kWordFail = 18,
  kWordSuccess = 19,
  kWordFoundation = 20,  // never shown
  kWordWinner = 21,
  kWordLoser = 22,
  kWordUnbelievable = 23,
};
// Fixed cell tables filled once at start.
struct CellTables {
  int BallCellX[15] = {};
  int BallCellY[15] = {};
  int PopupX[24] = {};
  int PopupY[24] = {};
  int BallCell = 0;         // ball cell of the character now throwing
};

// The score sheet of one game.
struct FrameTable {
  int FirstBallPins[kSeatSlots][kFrameSlots] = {};
  int SecondBallPins[kSeatSlots][kFrameSlots] = {};
  int FrameMark[kSeatSlots][kFrameSlots] = {};    // 0 open, 1 spare, 2 strike, 3 strike in frame 9
  int SplitCode[kSeatSlots][kFrameSlots] = {};    // 0, 14, 15 or 16
  int FrameRunningTotal[kSeatSlots][kFrameSlots] = {};
  int LeftStanding[11][kSeatSlots] = {};          // [pin 1..10][seat]
  int BonusPending[kSeatSlots] = {};
  int ScoringFrame = 0;
  int PinsDown = 0;
};

// The ten pins, indexed 1..10 (index 0 unused).
struct PinRack {
  int PinX[11] = {};
  int PinDepth[11] = {};
  int PinRow[11] = {};
  int PinState[11] = {};       // 0 down, 1 standing, 2..19 a pose cell
  int PinFallCode[11] = {};
  int PinCellX[20] = {};
  int PinCellY[20] = {};
  int SlidingPin = 0;          // the corner pin (7 or 10) the pin action laid across the deck
};

// The release values of a throw and the working values of the gesture and the roll.
struct ThrowState {
  int BallX = 0, BallY = 0, AimX = 0, AimY = 0;
  int BallHook = 0;
  int DragCounter = 0;
  bool Dragging = false;
  bool ThrowReleased = false;
  double HookStep = 0.0;
  int BallEndX = 0, BallEndY = 0;
  bool PinContact = false;
  int GutterFlag = 0;
  // The ball is rolling or running out: events run between its pictures so the chat box
  // takes what the player types, but a press on the window (the popup menu) is ignored.
  bool Rolling = false;
};

// Network globals of the client connection and the lobbies.
struct NetGlobals {
  std::string NetUserName;
  int NetCharacter = 0;
  std::string AgreedPhase;
  int LobbyResult = 0;         // 0 waiting, 1 START received, 2 given up
  int Greeted[kSeatSlots] = {};
  std::string ClientLineBuffer;
  int NetTicks = 0;
  int HostEntered = 0;
  std::string ChatTag;         // Tag of the combo box TEX_Chat: "Client" while a host address is typed
  std::string RoomCode;        // the room the relay says this copy is in; empty when none
};

// Chat history and recent host addresses (saved with the settings).
struct ChatMemory {
  std::string ChatHistory[kChatHistory];
  int ChatUseCount[kChatHistory] = {};
  std::string RecentHosts[kRecentHosts];
};

// Program-level values of start-up, the settings file and the display mode.
struct ProgramValues {
  std::string ProgramFolder;       // always ends in '/'
  bool IpToolPresent = false;
  int DisplayMode = -1;            // -1 never full screen, 0 window after full screen, 1 full screen
  int WindowLeft = 0, WindowTop = 0;
  bool SettingsFileDeclined = false;
  bool SettingsSaveFailureShown = false;  // the user was told once that TAV.ini could not be written
  std::string ReservedTexts[28];   // settings file lines 276-303
};

extern ScreenFlow Flow;
extern SeatTable Seats;
extern UserRecord User;
extern RosterTable Roster;
extern TopTenTable TopTen;
extern CellTables Cells;
extern FrameTable Frames;
extern PinRack Rack;
extern ThrowState Ball;
extern NetGlobals Net;
extern ChatMemory Chat;
extern ProgramValues Program;

// Puts every structure above back to its start-of-program value (tests use it
// between cases; the program itself starts with these values).
void ResetAllState();
