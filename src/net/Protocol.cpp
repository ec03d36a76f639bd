/*
 * Holds the shared pieces of the line protocol. It cuts received bytes into lines, splits them
 * into tokens, reads numbers as the game does, and packs the fields of a throw into the 16-digit
 * BALL payload. It also builds each outgoing line. A received line goes through CutLines, then
 * DecodeLine, then SplitTokens, and ValueOf is applied to numeric tokens. The only mutable shared
 * state is the game port, which SetGamePort changes for every later caller of GamePort.
 */
#include "net/Protocol.h"

#include <climits>

#include "common/TextCodec.h"

std::vector<std::string> SplitAt(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  // An empty delimiter would match at every position, so the whole text is returned as one piece
  // instead.
  if (delimiter.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = text.find(delimiter, start);
    if (pos == std::string::npos) break;
    // Each occurrence closes one piece, so "a,,b" split on "," gives "a", "", "b".
    pieces.emplace_back(text, start, pos - start);
    start = pos + delimiter.size();
  }
  pieces.emplace_back(text, start);
  return pieces;
}

std::vector<std::string> SplitTokens(const std::string& text, const std::string& separators) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t begin = text.find_first_not_of(separators, pos);
    if (begin == std::string::npos) break;
    std::size_t end = text.find_first_of(separators, begin);
    if (end == std::string::npos) end = text.size();
    tokens.emplace_back(text, begin, end - begin);
    pos = end;
  }
  return tokens;
}

namespace net {

namespace {
// Starts at kServerPort until SetGamePort is called.
int gGamePort = kServerPort;
}

int GamePort() { return gGamePort; }
void SetGamePort(int port) { gGamePort = port; }

FrameResult CutLines(std::string& buffer, std::string_view bytes, std::vector<std::string>& lines) {
  // Only the new bytes (and a CR left at the end of the old tail) can close a line.
  std::size_t scanFrom = buffer.empty() ? 0 : buffer.size() - 1;
  buffer.append(bytes.data(), bytes.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = buffer.find("\r\n", scanFrom);
    if (pos == std::string::npos) break;
    // Checks each complete line. The lines cut before an overflowing one are already in lines when
    // Overflow is returned.
    if (pos - start > kMaxLineBytes) {
      buffer.clear();
      return FrameResult::Overflow;
    }
    lines.emplace_back(buffer, start, pos - start);
    start = pos + 2;
    // Later searches start after the line just cut, so no byte is searched twice within one call.
    scanFrom = start;
  }
  buffer.erase(0, start);
  // The CR of a line's CR LF may come in one arrival and its LF in the next: a line of
  // the greatest length still waiting for its LF is not too long yet.
  const std::size_t waitingCr = !buffer.empty() && buffer.back() == '\r' ? 1 : 0;
  // For example, 4096 bytes followed by a lone CR are kept. A 4097th byte of text without a CR
  // overflows.
  if (buffer.size() > kMaxLineBytes + waitingCr) {
    buffer.clear();
    return FrameResult::Overflow;
  }
  return FrameResult::Ok;
}

std::string DecodeLine(const std::string& raw) { return Cp932ToUtf8(raw); }

std::string EncodeText(const std::string& utf8) { return Utf8ToCp932(utf8); }

// Examples: "12ab" gives 12, "-" gives 0, "-2147483648" gives INT_MIN, and "99999999999" gives
// INT_MAX.
int ValueOf(const std::string& token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    // Holding the running value at INT_MAX + 1 keeps it from overflowing long long. It still lets
    // a negated value reach exactly INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

namespace {

std::string ThreeDigits(int v) {
  // Out-of-range values are held at the ends of the field. For example, -5 gives "000" and 1234
  // gives "999".
  if (v < 0) v = 0;
  if (v > 999) v = 999;
  std::string s(3, '0');
  s[0] = static_cast<char>('0' + v / 100);
  s[1] = static_cast<char>('0' + v / 10 % 10);
  s[2] = static_cast<char>('0' + v % 10);
  return s;
}

int FieldValue(const std::string& payload, std::size_t from) {
  // A payload too short to reach this field reads as 0. A field cut short reads its remaining
  // characters, for example "7" at the end gives 7.
  if (from >= payload.size()) return 0;
  return ValueOf(payload.substr(from, 3));
}

}  // namespace

std::string EncodeBall(const ThrowValues& v) {
  // Values below -999 are capped before negation, so the negation cannot overflow. For example, a
  // hook of -42 travels as "042" followed by the sign digit "1".
  int magnitude = v.hook < 0 ? (v.hook < -999 ? 999 : -v.hook) : v.hook;
  return ThreeDigits(v.ballX) + ThreeDigits(v.ballY) + ThreeDigits(v.aimX) + ThreeDigits(v.aimY) +
         ThreeDigits(magnitude) + (v.hook < 0 ? "1" : "0");
}

ThrowValues DecodeBall(const std::string& payload) {
  ThrowValues v;
  v.ballX = FieldValue(payload, 0);
  v.ballY = FieldValue(payload, 3);
  v.aimX = FieldValue(payload, 6);
  v.aimY = FieldValue(payload, 9);
  v.hook = FieldValue(payload, 12);
  // A payload shorter than 16 characters keeps a positive hook.
  if (payload.size() >= 16 && payload[15] == '1') v.hook = -v.hook;
  return v;
}

std::string UserLine(const std::string& name, int character) {
  return "USER " + name + " " + std::to_string(character);
}

std::string SayLine(const std::string& name, const std::string& text, int character) {
  return "SAY " + name + " " + text + " " + std::to_string(character);
}

std::string ComLine(const std::string& phase) { return "COM " + phase; }

std::string BallLine(const std::string& payload) { return "BALL " + payload; }

std::string NewLine(int slot) { return "NEW " + std::to_string(slot); }

std::string MembLine(const std::string& no, const std::string& name, const std::string& msg,
                     const std::string& tmp) {
  return "MEMB " + no + " " + name + " " + msg + " " + tmp;
}

std::string DeltLine(int slot) { return "DELT " + std::to_string(slot); }

std::string OkLine(const std::string& phase) { return "OK " + phase; }

std::string SaysLine(int slot, const std::string& name, const std::string& text, const std::string& character) {
  return "SAY" + std::to_string(slot) + " " + name + " " + text + " " + character;
}

std::string RoomLine(const std::string& code) { return "ROOM " + code; }

std::string RefuseLine(const std::string& reason) { return "REFUSE " + reason; }

std::string WaitLine(const std::string& phase, int seconds, const std::vector<int>& slots) {
  std::string line = "WAIT " + phase + " " + std::to_string(seconds < 0 ? 0 : seconds);
  for (int s : slots) line += " " + std::to_string(s);
  return line;
}

bool ServerOnlyKeyword(const std::string& keyword) {
  static constexpr const char* kServerOnly[] = {"NEW",  "DELT", "MEMB", "OK",     "SAY1",
                                               "SAY2", "SAY3", "ROOM", "REFUSE", "WAIT"};
  // Compares against the whole keyword, so "SAY" from a player is not matched while "SAY1" is.
  for (const char* k : kServerOnly)
    if (keyword == k) return true;
  return false;
}

bool NormalRoomCode(const std::string& token, std::string& code) {
  // The length is checked before any other work, so a string of multibyte characters of the wrong
  // byte count fails at once.
  if (token.size() != kRoomCodeLength) return false;
  std::string upper = token;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Lower-case letters are raised before the lookup, so "k7qz" gives "K7QZ". Any character
    // outside the alphabet, including I, O, 0 and 1, fails.
    if (c == '\0' || std::string_view(kRoomAlphabet).find(c) == std::string_view::npos) return false;
  }
  code = upper;
  return true;
}

}  // namespace net
