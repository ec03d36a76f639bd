// What a player types to join a match, and what a server tells a joining player.
//
// The address entry takes "host", "host:port", and either with a room code after a
// slash or a space ("relay.example/K7QZ", "relay.example:7000 K7QZ"). A room code is
// four characters a person can read aloud and type without confusing them: letters
// and digits without I, O, 0 and 1. A client that names a room says so in a "ROOM"
// line, the first line it sends; a relay answers every player with the "ROOM" line of
// the room he is in (public rooms have a code too), so the code can be passed on.
//
// A relay that turns a player away says why in a "REFUSE" line before it closes the
// connection, and a barrier that waits longer than a moment is described by "WAIT"
// lines: the phase, the whole seconds left before the missing players are dropped,
// and the missing slots.
#pragma once

#include <string>
#include <vector>

namespace net {

// The characters of a room code, and its length.
inline constexpr const char* kRoomCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kRoomCodeSize = 4;

// The code in upper case when text is one (lower-case letters are taken, full-width
// forms too); empty when it is not a room code.
std::string RoomCodeOf(const std::string& text);

struct JoinAddress {
  std::string host;
  int port = 0;        // 0: the game's port
  std::string room;    // empty: no room named
};

enum class AddressProblem { None, NoHost, BadPort, BadRoom };

// Reads what the player typed. Surrounding blanks are ignored; full-width forms of
// ASCII characters are read as the characters themselves.
AddressProblem ParseJoinAddress(const std::string& typed, JoinAddress& out);

// What the player is told, in his own words, when a server refuses him for reason.
std::string RefusalText(const std::string& reason);

// A "WAIT" line taken apart; false when it is not one the game can use.
struct WaitNotice {
  std::string phase;
  int seconds = 0;
  std::vector<int> slots;   // the missing players' slots, 1..3
};
bool ReadWaitLine(const std::vector<std::string>& tokens, WaitNotice& out);

}  // namespace net
