// The client connection every copy of the game makes to the host's server.
//
// The host's own game is a client too, so all copies talk to one relay alike. This
// module owns the connection tcpClient, what a copy does with each line it receives
// (seats filled and drawn from NEW, MEMB, SAY1..SAY3 and DELT, the barrier's OK, the
// thrower's BALL, the host's START), the connection's events with their warning
// boxes, and the two-step barrier AwaitPhase that keeps every copy at the same throw.
#pragma once

#include <cstdint>
#include <string>

// Sends text followed by CR LF when the connection is up (text goes out in Shift-JIS);
// whatever the state, pending events then run once. Callers pass text that already
// ends in CR LF, so every line a client sends is followed by an empty line on the
// wire, which every receiver skips. Nothing is reported when the line cannot go.
void SendLine(const std::string& text);
// Closes the connection. Lines of it that have not been handled yet are dropped.
void CloseClient();
// Sends the BALL line of the current release values (Ball.BallX, BallY, AimX, AimY, BallHook).
void SendThrow();
// The barrier: sends "COM " + phase and repeats it every four seconds (counted by
// Net.NetTicks, which the one-second timer NetTime advances) until the server's "OK"
// for this phase arrives. Blocks in the event wait between steps, never spins.
// It also ends when the connection to the server is gone (the remote seats have
// then been dropped and the game goes on with the seats at this machine) or when
// the user has left for the title screen. A server that does not answer for longer
// than it would ever wait (32 s, or what its WAIT lines said and 2 s more) is given
// up as lost. A wait that lasts is shown in the status line: whom it waits for and
// how many seconds are left.
void AwaitPhase(const std::string& phase);

namespace net {

// SendLine without the pass of events afterwards, for the server's own handlers.
void SendLineNow(const std::string& text);
// Opens tcpClient to host:port after closing any earlier connection (the lobby screens).
// With a room code, the first line sent names the room ("ROOM" code).
void ConnectClient(const std::string& host, int port, const std::string& room = {});
bool ClientConnected();
// True from ConnectClient until the connection's end has been taken up (while
// connecting too).
bool ClientOpen();
// Handles one received line (already decoded to UTF-8) as the client does.
void HandleClientLine(const std::string& line);
// Takes up the received lines that wait because a handler below is still busy; a wait
// that needs them (a barrier, a lobby) calls this before it blocks.
void TakeUpLines();

// While one lives, received lines and the connection's end wait in their queue instead of
// being taken up as they arrive: nothing is drawn over the rolling ball (its pictures go
// straight to the window). TakeUpLines afterwards takes them up in order.
class LinesHeld {
 public:
  LinesHeld();
  ~LinesHeld();
  LinesHeld(const LinesHeld&) = delete;
  LinesHeld& operator=(const LinesHeld&) = delete;
};

// After the "投球情報" barrier: whether the remote player in seat threw this ball, that
// is, whether his BALL came after the "準備待ち" OK and he was still in the game when
// the "投球情報" OK came. Every copy gets the same lines in the same order, so every
// copy rolls the ball or none does.
bool ThrowArrived(int seat);
// Players who left during the game leave their seats now (the game is over).
void SettleSeats();
// The player who starts the match on a relay: a client who is not hosting, with no
// player in a slot before his own (the first player of the room).
bool FirstInRoom();
// The one-second tick: the countdown of a wait on screen moves on.
void TickWaitDisplay();
// The longest barrier wait of the current connection, in ms.
std::int64_t LongestWaitMs();

}  // namespace net
