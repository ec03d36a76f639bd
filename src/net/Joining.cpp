/*
 * Turns what a player types into a host, a port and a room code, and reads the server's REFUSE and
 * WAIT lines for the joining player. Typed text first passes through NarrowAscii so full-width
 * input reads as ASCII, then through blank trimming. RoomCodeOf checks a room code for both the
 * address entry and any other caller.
 */
#include "net/Joining.h"

#include <cstring>

#include "common/TextCodec.h"
#include "net/Protocol.h"

namespace net {

namespace {

// Full-width forms of ASCII characters and the ideographic space read as ASCII, so an
// address typed with the input method on still reads.
std::string NarrowAscii(const std::string& text) {
  // Works on code points, so a full-width character of three UTF-8 bytes becomes one ASCII byte.
  // For example, U+FF21 becomes 0xFF21 - 0xFF01 + 0x21 = 0x41, the letter 'A'.
  std::u32string out;
  for (char32_t c : Utf8Decode(text)) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
    if (c == 0x3000) c = ' ';
    out += c;
  }
  return Utf8Encode(out);
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string RoomCodeOf(const std::string& text) {
  const std::string narrow = NarrowAscii(text);
  // Compares the byte length after narrowing. Any character left outside ASCII adds bytes, so the
  // length fails, or the alphabet check below fails.
  if (narrow.size() != static_cast<std::size_t>(kRoomCodeSize)) return {};
  std::string code;
  for (char c : narrow) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // strchr also finds the closing NUL of kRoomCodeLetters, which is why a NUL byte is refused
    // before the lookup.
    if (c == '\0' || std::strchr(kRoomCodeLetters, c) == nullptr) return {};
    code += c;
  }
  return code;
}

AddressProblem ParseJoinAddress(const std::string& typed, JoinAddress& out) {
  out = JoinAddress{};
  // A slash takes precedence over a blank as the room separator, so "host:7000 / K7QZ" and
  // "host:7000 K7QZ" both give the room K7QZ.
  const std::string text = Trimmed(NarrowAscii(typed));
  std::string head = text, room;
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    head = Trimmed(text.substr(0, slash));
    room = Trimmed(text.substr(slash + 1));
  } else {
    std::size_t gap = 0;
    while (gap < text.size() && !Blank(text[gap])) ++gap;
    if (gap < text.size()) {
      head = text.substr(0, gap);
      room = Trimmed(text.substr(gap));
    }
  }
  if (!room.empty()) {
    out.room = RoomCodeOf(room);
    if (out.room.empty()) return AddressProblem::BadRoom;
  }
  // One colon separates a port; an address with several (IPv6) has none of ours.
  const std::size_t colon = head.find(':');
  // Exactly one colon marks a port. "::1" has two colons, so it stays the whole host with port 0.
  if (colon != std::string::npos && head.find(':', colon + 1) == std::string::npos) {
    const std::string port = head.substr(colon + 1);
    head = head.substr(0, colon);
    // At most five digits keep the running value below 100000, so the sum cannot overflow before
    // the range check.
    if (port.empty() || port.size() > 5) return AddressProblem::BadPort;
    int value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return AddressProblem::BadPort;
      value = value * 10 + (c - '0');
    }
    // Port 0 is refused here, because in JoinAddress a port of 0 means the default port.
    if (value < 1 || value > 65535) return AddressProblem::BadPort;
    out.port = value;
  }
  if (head.empty()) return AddressProblem::NoHost;
  out.host = head;
  return AddressProblem::None;
}

std::string RefusalText(const std::string& reason) {
  if (reason == "FULL") return "満員です";
  if (reason == "STARTED") return "試合が始まっています";
  if (reason == "BADROOM") return "部屋コードが正しくありません";
  if (reason == "BUSY") return "サーバーが混み合っています";
  // Reasons not listed, including empty or unknown ones, get the general "could not join" text.
  return "参加できませんでした";
}

bool ReadWaitLine(const std::vector<std::string>& tokens, WaitNotice& out) {
  out = WaitNotice{};
  if (tokens.size() < 3 || tokens[0] != "WAIT") return false;
  const std::string& seconds = tokens[2];
  // At most six digits, so ValueOf returns the exact number of seconds.
  if (seconds.empty() || seconds.size() > 6) return false;
  for (char c : seconds)
    if (c < '0' || c > '9') return false;
  out.phase = tokens[1];
  out.seconds = ValueOf(seconds);
  for (std::size_t i = 3; i < tokens.size(); ++i) {
    const int slot = ValueOf(tokens[i]);
    // A slot token must be one character from 1 to 3. "03" or "2x" is skipped without failing the
    // whole line.
    if (slot >= 1 && slot <= 3 && tokens[i].size() == 1) out.slots.push_back(slot);
  }
  return true;
}

}  // namespace net
