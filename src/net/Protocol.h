// The line protocol every copy of the game speaks with the host server.
//
// A line is Shift-JIS text closed by CR LF; its tokens are the runs of characters
// between spaces and tabs, token 1 being the keyword. Names and chat texts never
// hold a space (they travel in full-width form, with "＿" for a space), so every
// field is one token. The pieces here are shared by the server and the client:
// the framing of received bytes into lines, the tokenising, the numeric value of
// a token, the 16-digit BALL payload and the builders of every line that is sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kServerPort = 7000;
inline constexpr const char* kCrLf = "\r\n";

// The two barrier phases of every throw.
inline constexpr const char* kPhaseReady = "準備待ち";
inline constexpr const char* kPhaseThrow = "投球情報";

// How long a barrier waits for the players who have not reached it, counted from the
// moment the first player reached it: the barrier "投球情報" also covers the thrower's
// aiming, and a person needs time to aim; a copy that merely stalls for a few seconds
// is never dropped. A player still missing then is closed and announced with DELT.
inline constexpr int kBarrierBoundMs = 30000;
// A joined player who has not said who he is (USER, or SAY from a copy without a name)
// within this time is closed: honest copies introduce themselves right after NEW.
inline constexpr int kIntroductionMs = 10000;
// WAIT lines go out no more than once a second.
inline constexpr int kWaitEveryMs = 1000;
// What the server keeps queued for one connection beyond what the system has taken:
// a connection that does not drain past this is closed, never the others.
inline constexpr std::size_t kMaxQueuedBytes = 512 * 1024;

// A line that grows past this many bytes without its CR LF is not something any copy
// of the game sends: the connection that sends it is closed, so no peer can make the
// program hold an unbounded buffer. The longest real line is a few dozen bytes.
inline constexpr std::size_t kMaxLineBytes = 4096;

// The pieces of text between occurrences of delimiter, empty pieces kept: k occurrences
// give k + 1 pieces, and an empty text gives one empty piece.
std::vector<std::string> SplitAt(const std::string& text, const std::string& delimiter);

// The tokens of text: maximal runs of characters not in separators. Runs of separators
// count as one; leading and trailing separators give no token; an empty text gives none.
std::vector<std::string> SplitTokens(const std::string& text, const std::string& separators = " \t");

namespace net {

// The port a copy of the game hosts on and joins: 7000. Tests and the relay daemon
// may choose another (0 lets the system pick the host's port).
int GamePort();
void SetGamePort(int port);

// Cuts the bytes of one connection into complete lines. Bytes are kept raw until a
// line is complete, so a two-byte Shift-JIS character split between two arrivals is
// whole again before the line is decoded. CR LF cannot occur inside a Shift-JIS
// character (trail bytes are 0x40 and above), so the cut is safe on raw bytes.
enum class FrameResult { Ok, Overflow };

// Appends bytes to buffer (the connection's incomplete last line), moves every complete
// line (without its CR LF) to lines, in order, and leaves the incomplete tail in the
// buffer. Overflow: a line (complete or not) longer than kMaxLineBytes was found; the
// lines before it are in lines, the buffer is emptied and the caller closes the connection.
FrameResult CutLines(std::string& buffer, std::string_view bytes, std::vector<std::string>& lines);

class LineFramer {
 public:
  FrameResult Append(std::string_view bytes, std::vector<std::string>& lines) {
    return CutLines(buffer_, bytes, lines);
  }
  const std::string& Pending() const { return buffer_; }

 private:
  std::string buffer_;
};

// A received line's raw Shift-JIS bytes as UTF-8 text (bytes that do not decode become
// U+FFFD; NUL bytes stay as they are and are harmless text).
std::string DecodeLine(const std::string& raw);
// Text as it goes on the wire.
std::string EncodeText(const std::string& utf8);

// The numeric value of a token as the game reads numbers: leading digits (after an
// optional sign) count, anything else ends the number; text without digits is 0.
// Values beyond the int range are held at its ends.
int ValueOf(const std::string& token);

// The five release values of a throw.
struct ThrowValues {
  int ballX = 0, ballY = 0, aimX = 0, aimY = 0, hook = 0;
};

// The 16-digit payload: BallX, BallY, AimX, AimY and |BallHook| as three digits each,
// then "1" for a negative hook, else "0". A value that does not fit its field (only a
// forced release far outside the canvas makes one) is held at the nearest end of the
// field, 0 or 999 (the hook at -999..999). Every copy, the thrower's own included,
// rolls the values it decodes from the server's echo, so all copies roll the same ball
// even then; values within the field travel exactly.
std::string EncodeBall(const ThrowValues& v);
// Reads the payload back: characters 1-3, 4-6, 7-9, 10-12 and 13-15 as numbers, the
// hook negated when character 16 is "1". A short or garbled payload reads what it has
// (a missing field is 0), as every copy reads the same broadcast alike.
ThrowValues DecodeBall(const std::string& payload);

// ---- Lines as they are sent (without the CR LF) ----------------------------------------------

std::string UserLine(const std::string& name, int character);
std::string SayLine(const std::string& name, const std::string& text, int character);
std::string ComLine(const std::string& phase);
std::string BallLine(const std::string& payload);
std::string NewLine(int slot);
std::string MembLine(const std::string& no, const std::string& name, const std::string& msg,
                     const std::string& tmp);
std::string DeltLine(int slot);
std::string OkLine(const std::string& phase);
std::string SaysLine(int slot, const std::string& name, const std::string& text, const std::string& character);
std::string RoomLine(const std::string& code);
std::string RefuseLine(const std::string& reason);
// "WAIT" phase seconds slot [slot ...]
std::string WaitLine(const std::string& phase, int seconds, const std::vector<int>& slots);

// ---- Additions to the protocol ---------------------------------------------------------------

// The reasons of a REFUSE line.
inline constexpr const char* kRefuseFull = "FULL";
inline constexpr const char* kRefuseStarted = "STARTED";
inline constexpr const char* kRefuseBadRoom = "BADROOM";
inline constexpr const char* kRefuseBusy = "BUSY";

// Keywords only a server sends. A player who sends one has it dropped: passed on, a
// forged NEW or DELT would move another player's seat, a forged OK break a barrier.
bool ServerOnlyKeyword(const std::string& keyword);

// Room codes: four characters a person can read aloud and type without confusing
// them (no I, O, 0 or 1).
inline constexpr const char* kRoomAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kRoomCodeLength = 4;
// The code in its upper-case form, or false when it is not a room code.
bool NormalRoomCode(const std::string& token, std::string& code);

}  // namespace net
