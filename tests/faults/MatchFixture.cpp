/*
 * Runs whole copies of the game in child processes and reads back what each one saw. RunCopy gives
 * the child a headless platform with real waits and fresh state, then drives the client lobby from
 * onIdle: it types the address, throws straight when asked, presses NEXT when it is first in its
 * room and enough seats are filled, and writes one tab-separated report line when the game is
 * over. GameCopy::Wait reads that line through ReadLine and splits it back into a CopyReport.
 * SheetPrint hashes the sheet pixels that PaintSheetCells made distinct, so copies can be compared
 * as text.
 */
#include "MatchFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "common/State.h"
#include "core/GameData.h"
#include "flow/Lobby.h"
#include "flow/Startup.h"
#include "flow/Title.h"
#include "game/Player.h"
#include "net/Chat.h"
#include "net/Client.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"
#include "support/Headless.h"
#include "throw/Rack.h"

namespace {

// The platform the game runs on here: the test's own, or a copy's in its process.
plat::HeadlessPlatform& Here() { return static_cast<plat::HeadlessPlatform&>(plat::P()); }

// Sixteen zero-padded hex digits plus the terminator fill the 17 bytes exactly, so every print has
// the same length.
std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Keeps empty fields between adjacent separators but drops a trailing one: "a\tb\t" gives two
// parts, "a\t\tb" gives three.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

// A copy's report, one line: the three sheets, the longest wait, the own slot, the boxes.
std::string ReportLine(const std::string (&sheets)[3]) {
  // An empty boxes field splits to no boxes in Wait. Each box ends in "|", so one box "X|" splits
  // to {"X"} with no empty last entry.
  std::string line;
  for (int s = 0; s < 3; ++s) line += sheets[s] + "\t";
  line += std::to_string(net::LongestWaitMs()) + "\t" + std::to_string(Flow.OwnSlot) + "\t";
  for (const auto& box : Here().Boxes()) line += box.text + "|";
  return line + "\t" + Net.RoomCode + "\n";
}

[[noreturn]] void RunCopy(const std::string& name, int character, const std::string& address, int startWith, int out) {
  static plat::HeadlessPlatform platform(plat::HeadlessPlatform::Clock::RealWaits);
  // The folder is read from the inherited platform before SetPlatform replaces it, so the copy
  // finds the same program files.
  const std::string folder = HP().ProgramFolder();
  plat::SetPlatform(&platform);
  platform.SetProgramFolder(folder);
  ResetAllState();
  Program.ProgramFolder = platform.ProgramFolder();
  InitGameData();
  SizeSheetsBlank();
  PaintSheetCells();
  ResetCanvas();
  SetUpRack();
  User.PlayerName = name;
  User.PlayerCharacter = character;
  // Fast rolls: fewer pictures of the same roll, so a whole match takes less real time.
  User.SpeedSetting = 0;
  Roster.RosterName[character] = name;
  platform.StartTimer(1000, NetTimeTick);
  plat::InputHandlers handlers;
  handlers.canvasMouseMove = BackMouseMove;
  handlers.canvasMouseDown = BackMouseDown;
  handlers.chatKeyDown = ChatKeyDown;
  platform.SetInputHandlers(handlers);

  // The sheets as the game last showed them: on the waiting screen after the game, or
  // (a copy that lost its server leaves for the title at once) at its last moment in it.
  std::string sheets[3];
  // Writes the line and ends the child process; it never returns to the game loop.
  auto report = [out, &sheets] {
    const std::string line = ReportLine(sheets);
    if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
    ::_exit(0);
  };
  bool played = false, clicked = false;
  platform.onIdle = [&] {
    // Types the address only when nothing is queued, so text and Enter go in once per showing of
    // the screen rather than on every idle pass.
    if (Flow.ScreenState == Screen::ClientAddress && platform.PendingInputs() == 0) {
      platform.ChatSetText(address);
      platform.QueueChatKey(13);
    }
    const bool inGame = Flow.ScreenState == Screen::Playing || Flow.ScreenState == Screen::Aiming;
    played = played || inGame;
    ThrowStraightWhenAsked();
    // With startWith 2, NEXT is clicked once, on the first pass where two of the three seats are
    // not Empty; clicked keeps it from being queued again.
    if (startWith > 0 && !clicked && Flow.ScreenState == Screen::ClientWaiting && net::FirstInRoom()) {
      int in = 0;
      for (int s = 0; s < 3; ++s) in += Seats.SeatActive[s] != SeatKind::Empty ? 1 : 0;
      if (in >= startWith) {
        platform.QueueCanvasDown(1, 0, 340, 400);   // NEXT
        clicked = true;
      }
    }
    // The game is over and the copy waits for the next one.
    const bool over = played && Flow.ScreenState == Screen::ClientWaiting;
    // Sheets are refreshed only in the game or on reaching the waiting screen after it, so a copy
    // that loses its server keeps its last in-game sheets.
    if (inGame || over)
      for (int s = 0; s < 3; ++s) sheets[s] = SheetPrint(s);
    if (over) report();
  };
  ShowClientLobby();
  // Reached when the lobby returns without the game ending; the sheets last captured are reported.
  report();
  ::_exit(0);
}

}  // namespace

// Seventeen 11×15 cells stacked at x 377; only the red component varies (0x10 to 0x20), giving
// each cell its own colour.
void PaintSheetCells() {
  for (int c = 0; c <= 16; ++c)
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 11; ++x) Pics.Pic_Etc.At(377 + x, 15 * c + y) = Rgb(0x10 + c, 0x20, 0x30);
}

std::string SheetPrint(int seat) {
  // The marks' row and the numbers' row of the seat's panel.
  const Surface& image = BackImage();
  // FNV-1a over each pixel of the band: seat 2 covers rows 304 to 338, columns 3 to 294.
  std::uint64_t h = 1469598103934665603ULL;
  for (int y = 58 + 123 * seat; y < 93 + 123 * seat; ++y)
    for (int x = 3; x < 295; ++x) {
      h ^= image.At(x, y);
      h *= 1099511628211ULL;
    }
  return Hex(h);
}

void ThrowStraightWhenAsked() {
  plat::HeadlessPlatform& p = Here();
  // Queues a throw only while aiming with an empty queue, so one aim gets exactly one throw.
  if (Flow.ScreenState != Screen::Aiming || p.PendingInputs() != 0) return;
  const int x = Ball.BallX, y = Ball.BallY;
  for (int i = 0; i < 3; ++i) p.QueueCanvasMove(4, 0, x + 7, y + 10 - 5 * i);
  p.QueueCanvasMove(0, 0, x + 3, 350);
}

std::string StrikePayload() {
  SetUpRack();
  // Tries ball x 400, 407 … 498 and takes the first whose best aim knocks all 10 pins; the empty
  // result is what SetUp asserts against.
  for (int ballX = 400; ballX < 500; ballX += 7) {
    const PlannedThrow t = BestAim(ballX, 0, 10, 10);
    if (t.pins == 10) return net::EncodeBall({ballX, 400, t.aimX, 300, t.hook});
  }
  return {};
}

// One byte per read, so nothing after the newline is consumed; the poll timeout shrinks toward the
// deadline, and end of file or a read error gives false.
bool ReadLine(int fd, std::string& line, int timeoutMs) {
  line.clear();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

bool GameCopy::Start(const std::string& name, int character, const std::string& address, int startWith) {
  return child_.Start([&](int tell) { RunCopy(name, character, address, startWith, tell); });
}

bool GameCopy::Wait(CopyReport& report, int timeoutMs) {
  std::string line;
  if (!ReadLine(child_.Heard(), line, timeoutMs)) return false;
  const std::vector<std::string> f = Split(line, '\t');
  // Boxes and room are optional trailing fields; fewer than five fields is no report, and
  // non-numeric wait or slot text makes stoll or stoi throw.
  if (f.size() < 5) return false;
  for (int s = 0; s < 3; ++s) report.sheets[s] = f[static_cast<std::size_t>(s)];
  report.longestWaitMs = std::stoll(f[3]);
  report.ownSlot = std::stoi(f[4]);
  report.boxes = f.size() > 5 ? Split(f[5], '|') : std::vector<std::string>{};
  report.room = f.size() > 6 ? f[6] : std::string();
  report.done = true;
  return true;
}

