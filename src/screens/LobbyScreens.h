// The network lobby and continue screens' pictures: the panels, the texts of each
// screen and the NEXT / BACK buttons.
#pragma once

#include <string>

// The left half with its three seat panels.
void DrawLeftPanel();
// NEXT and BACK in the button bar (and the buttons' places for the mouse).
void DrawScreenButtons();
// "ユーザー" over the user's own seat panel.
void DrawUserHeading();
// The user's own marker and name in seat 0.
void DrawOwnSeat();
// The host's screens: the heading ("接続待機中", "継続準備中") and what to do.
void DrawHostTexts(const std::string& heading);
// The client's address entry: what to type.
void DrawClientAddressTexts();
// The client waiting for the host's START.
void DrawClientWaitingTexts();
// The first player of a relay's room, who starts the match himself with NEXT.
void DrawClientStarterTexts();
// The code of the room the relay says this copy is in, so that it can be passed on
// (an empty code clears its place).
void DrawRoomCode(const std::string& code);
