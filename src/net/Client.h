// The client connection every copy of the game makes to the host's server.
//
// The host's own game is a client too, so all copies talk to one relay alike. This
// module owns the connection tcpClient, what a copy does with each line it receives
// (seats filled and drawn from NEW, MEMB, SAY1..SAY3 and DELT, the barrier's OK, the
// thrower's BALL, the host's START), the connection's events with their warning
// boxes, and the two-step barrier AwaitPhase that keeps every copy at the same throw.
#pragma once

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
// the user has left for the title screen.
void AwaitPhase(const std::string& phase);

namespace net {

// SendLine without the pass of events afterwards, for the server's own handlers.
void SendLineNow(const std::string& text);
// Opens tcpClient to host:port after closing any earlier connection (the lobby screens).
void ConnectClient(const std::string& host, int port);
bool ClientConnected();
// True from ConnectClient until the connection is closed (while connecting too).
bool ClientOpen();
// Handles one received line (already decoded to UTF-8) as the client does.
void HandleClientLine(const std::string& line);

}  // namespace net
