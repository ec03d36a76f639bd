// The network lobby and continue screens.
//
// The host starts every game with NEXT; the players who joined start when the
// host's START arrives. On a relay, where nobody hosts, the room's first player (no
// player in a slot before his) has NEXT and BACK on his waiting screen and starts the
// match with the same START. Every waiting screen shows the room's code the relay
// gave, so that it can be passed on. Each screen draws itself, sets ScreenState and waits in a
// loop that lets events run (clicks, chat keys, received lines) and re-tests the
// state after every step.
//
// How game after game stays at one stack depth:
//
//   host:   title click -> ShowHostLobby -> host screen loop (Screen::HostLobby)
//             NEXT click (dispatched inside the loop) -> StartGame -> PlayGame -> EndGame
//               -> ShowHostContinue: draws the continue screen, marks it as pending and
//                  returns; the game unwinds back into the loop, which then puts the
//                  screen in state 6 and waits for the next NEXT.
//   client: title click -> ShowClientLobby -> address entry (10) -> client screen loop (12)
//             START received -> the loop calls StartGame (the first game) or PlayGame
//               -> EndGame -> ShowClientContinue: draws the waiting screen, marks it
//                  pending and returns; the loop waits for the next START.
//
// A continue screen called with no loop of its kind below it (nothing in the game
// does that) runs the loop itself, so the depth is bounded in every case. The loops
// end when the screen leaves its state: BACK or the popup menu's "始めの画面" (both
// build the title, which closes the connection), a connection that failed, or a
// server that went away.
//
// A START that arrives while this copy is still finishing the last game (the host
// may press NEXT first) is kept and starts the next game as soon as the continue
// screen is up.
#pragma once

void ShowHostLobby();
void ShowClientLobby();
void ShowHostContinue();
void ShowClientContinue();
