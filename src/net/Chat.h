// The combo box TEX_Chat: name entry on the title, the host address on the client
// lobby (while the box's tag Net.ChatTag is "Client") and chat lines during a
// network match, with the history of the lines the user has sent.
#pragma once

#include <string>

// The tag that marks the box as the client lobby's host-address entry.
inline constexpr const char* kChatTagClient = "Client";

// KeyDown of the box. A text longer than 15 characters (64 for the host address, which
// may carry a port and a room code) swallows every key (the code becomes 0), so Enter
// does nothing until the text is shortened. Enter takes the
// line: the host address (as typed) on the client lobby; the user's name (cut to 8
// characters) on the title; a SAY line on the screens of a network match.
void ChatKeyDown(int& keyCode, int shift);

namespace net {

// The line as it is shown and sent: full-width, at most 15 characters, every
// ideographic space (and any tab) written "＿", so it is always one token on the wire.
std::string ChatLineOf(const std::string& typed);
// Counts a sent line in the history of 50 (a new line takes the highest free entry,
// entry 0 when none is free) and adds a new one to the box's list.
void RememberChatLine(const std::string& line);
// The newest host address first; the oldest of six is dropped (no duplicate check).
void RememberHost(const std::string& address);

}  // namespace net
