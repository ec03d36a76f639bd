#include "net/Client.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "common/ScopedCount.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "net/Joining.h"
#include "net/Protocol.h"
#include "platform/Platform.h"
#include "screens/LobbyScreens.h"
#include "screens/Panels.h"

namespace {

constexpr const char* kBoxTitle = "Tarvelo 2nd";
constexpr const char* kServerLeft = "サーバーから切断されました";
constexpr const char* kCannotConnect = "接続できませんでした";
constexpr const char* kNoAnswer = "サーバーからの応答がありません";
constexpr const char* kTimeUp = "時間切れのため切断されました";
constexpr const char* kGone = "いなくなった!!";
constexpr const char* kHello = "よろしく";

// What a seat's panel can show of a received name (the game's own limit for a name)
// and of a received speech (the width of the speech line).
constexpr int kNameChars = 8;
constexpr int kSpeechChars = 17;

// Lines received but not yet taken up, counted with what keeping each line costs. Lines
// pile up only while a handler draws (older lines of a seat are skipped, so a flood of
// chat passes in moments), and the desktop's socket hands over whatever the system
// holds at once, a few megabytes at most; a server that floods past this is lost.
constexpr std::size_t kMaxQueuedBytes = 16 << 20;
constexpr std::size_t kLineCost = 128;

// How long a barrier waits at most when the server says nothing about it: the server's
// own bound (30 s from the first player's arrival) and 2 s for the lines on their way.
// A server that tells how long it still waits ("WAIT") is given that time and the same
// 2 s, but never more than kLongestTrustedWaitMs.
constexpr std::int64_t kOwnBoundMs = 32000;
constexpr std::int64_t kWaitGraceMs = 2000;
constexpr std::int64_t kLongestTrustedWaitMs = 120000;
// A wait the server says nothing about is described on screen once it has lasted this
// long (a server that tells its waits does so one second after a barrier opens).
constexpr std::int64_t kNoticeAfterMs = 2000;
// A connection found closed is given this long for its close event (and the lines
// before it) to be taken up.
constexpr std::int64_t kCloseGraceMs = 1000;

std::unique_ptr<plat::TcpConnection> gClient;
// Connections that were closed wait here until no handler of the client is running.
std::vector<std::unique_ptr<plat::TcpConnection>> gRetired;
std::uint64_t gGeneration = 0;   // which connection the events and lines belong to
int gCalls = 0;
bool gEverConnected = false;     // the current connection was made (a failure then is a loss)
std::string gRoomWanted;         // the room named in the address entry

std::int64_t Now() { return plat::P().NowMs(); }

// ---- Lines waiting to be taken up ---------------------------------------------------------------
//
// Lines are taken up in the order they arrived, one pass at a time. A handler may let
// events run (a send, a drawing); lines that arrive meanwhile wait in the queue and
// are taken up when the handler is done, so received lines never stack handlers upon
// handlers however fast they come. A wait that needs them while a handler below it is
// busy (a game started from inside a handler waits at its barrier) takes them up
// itself (TakeUpLines).
//
// The end of the connection travels through the same queue, so every line that came
// before it is handled first, on every copy alike.

struct QueuedLine {
  std::uint64_t generation = 0;
  std::vector<std::string> tokens;
  std::size_t bytes = 0;
  int drawSeat = -1;          // the seat this line draws, or -1
  bool end = false;           // the connection ends here
  std::string endMessage;     // what the player is told then
  bool endIsFailure = false;  // a connection that failed (lobby gives up in every state)
};
std::deque<QueuedLine> gLines;
std::size_t gQueuedBytes = 0;
int gDrainDepth = 0;
int gHeld = 0;                // LinesHeld alive: arrivals only queue
bool gEnding = false;         // the end of this connection is queued; nothing more is read

// Received speech never holds the game: a seat's line is spoken letter by letter only
// when nothing newer for that seat waits behind it. Older ones are not drawn at all,
// and the newest is drawn whole at once when it came while others were still waiting
// or being spoken.
int gQueuedDraws[kSeatSlots] = {};
bool gRushed[kSeatSlots] = {};
int gSpeaking = 0;
int gQueueOwnSlot = 0;        // the own slot as the lines queued so far tell it

// ---- The barrier and the throw ------------------------------------------------------------------

// The phase AwaitPhase is waiting for, and whether its "OK" has come. The OK is noted
// the moment it arrives, so a later "OK" for another phase (the host's resubmission
// after a departure sends "OK OK") cannot hide it before the wait looks again.
std::string gAwaitPhase;
bool gAwaitMet = false;
std::int64_t gAwaitStart = 0;
std::int64_t gAwaitDeadline = 0;
std::int64_t gLongestWaitMs = 0;   // of the current connection

// Departures during a game take effect at the next barrier's OK: every copy gets the
// same lines in the same order, so every copy then agrees whether a seat still plays
// the throw at hand, wherever its own game happened to be when the DELT came.
bool gLeaving[kSeatSlots] = {};

// A throw is rolled only from values that came for it: a BALL between the "準備待ち" OK
// and the "投球情報" OK, from a seat that was still in the game at that OK.
bool gBallSinceReady = false;
bool gThrowOk = false;
bool gThrowBall = false;
SeatKind gThrowSeats[kSeatSlots] = {};

// ---- Telling the players how long a wait lasts --------------------------------------------------

bool gServerTellsWaits = false;   // this connection's server sends WAIT lines
struct WaitShown {
  bool on = false;
  bool ownCount = false;          // counted by this copy (the server tells nothing)
  std::string phase;
  std::int64_t endsAt = 0;
  std::vector<int> slots;
  int secondsShown = -1;
};
WaitShown gWait;
int gDrawingNotice = 0;
// The last WAIT named this copy's own player and when it said he would be dropped.
bool gWaitNamedMe = false;
std::int64_t gMyDropAt = 0;

class ClientCall {
 public:
  ClientCall() { ++gCalls; }
  ~ClientCall() {
    if (--gCalls == 0) gRetired.clear();
  }
  ClientCall(const ClientCall&) = delete;
  ClientCall& operator=(const ClientCall&) = delete;
};

bool ValidSlot(int n) { return n >= 1 && n <= 3; }

// From a START until the game is over, departures wait for a barrier (see gLeaving):
// the game starts a moment after its START is taken up, and a DELT that comes in that
// moment must count as in the game, as it does on the copy whose game is already on.
bool gMatchOn = false;

bool InGame() { return gMatchOn || Flow.ScreenState == Screen::Playing || Flow.ScreenState == Screen::Aiming; }

// A character number from the wire that is not a roster index counts as character 0,
// as non-numeric text does.
int WireCharacter(const std::string& token) {
  int c = net::ValueOf(token);
  return c >= 0 && c < kRosterSize ? c : 0;
}

std::string ReceivedName(const std::string& token) { return Utf8Left(token, kNameChars); }
std::string ReceivedSpeech(const std::string& token) { return Utf8Left(token, kSpeechChars); }

void DrawGone(int seat) {
  ShowSeatName("      ", seat);
  ShowMarker(seat, 99, 0);
}

void ApplyLeaving() {
  for (int s = 0; s < kSeatSlots; ++s) {
    if (!gLeaving[s]) continue;
    gLeaving[s] = false;
    Seats.SeatActive[s] = SeatKind::Empty;
    // The seat's turn may have drawn its name again meanwhile.
    DrawGone(s);
  }
}

// ---- The wait notice ----------------------------------------------------------------------------

std::string NoticeText(const WaitShown& w, int seconds) {
  const std::string count = std::to_string(seconds);
  if (w.ownCount) return "待っています　あと" + count + "秒";
  if (w.slots.size() == 1 && w.slots[0] == Flow.OwnSlot) return "あと" + count + "秒で投げてください";
  std::string whom;
  for (int slot : w.slots) {
    if (slot == Flow.OwnSlot) continue;
    whom = Seats.SeatName[slot - 1];
    break;
  }
  if (whom.empty()) whom = "相手";
  const bool several = w.slots.size() > 1;
  return whom + (several ? "さんたち" : "さん") + "を待っています　" + count + "秒";
}

void RefreshNotice() {
  if (!gWait.on || gDrawingNotice) return;
  const std::int64_t left = gWait.endsAt - Now();
  const int seconds = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
  if (seconds == gWait.secondsShown) return;
  gWait.secondsShown = seconds;
  ScopedCount drawing(gDrawingNotice);
  ShowStatusNotice(NoticeText(gWait, seconds), 29);
}

void ShowNotice(WaitShown w) {
  w.on = true;
  w.secondsShown = -1;
  gWait = std::move(w);
  RefreshNotice();
}

void ClearNotice() {
  if (!gWait.on) return;
  gWait = WaitShown{};
  if (gDrawingNotice) return;
  ScopedCount drawing(gDrawingNotice);
  RestoreStatus();
}

// ---- The end of a connection --------------------------------------------------------------------

void DropRemoteSeats() {
  for (int s = 0; s < kSeatSlots; ++s) {
    gLeaving[s] = false;
    if (Seats.SeatActive[s] != SeatKind::Remote) continue;
    Seats.SeatActive[s] = SeatKind::Empty;
    // A player who can no longer be heard is gone, as if the server had said so.
    if (InGame()) DrawGone(s);
  }
}

// The connection is over. It is closed first, so nothing more of it is read and no
// second message can come from it; then the players who can no longer throw are
// dropped; then the player is told, once. Without the server no remote player can
// throw again: a running game goes on with the seats at this machine; a lobby gives up.
void ConnectionEnded(const std::string& message, bool failure) {
  ClientCall call;
  const bool notice = gWait.on;
  CloseClient();
  if (notice) {
    // The wait it showed is over with it.
    ScopedCount drawing(gDrawingNotice);
    RestoreStatus();
  }
  DropRemoteSeats();
  if (failure || Flow.ScreenState == Screen::ClientAddress || Flow.ScreenState == Screen::ClientWaiting)
    Net.LobbyResult = 2;
  plat::P().MessageBox(message, kBoxTitle, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
}

void QueueEnd(std::uint64_t generation, const std::string& message, bool failure) {
  if (gEnding) return;
  gEnding = true;
  QueuedLine end;
  end.generation = generation;
  end.end = true;
  end.endMessage = message;
  end.endIsFailure = failure;
  gLines.push_back(std::move(end));
  // Nothing more of this connection is read: a peer that floods cannot raise more.
  if (gClient) {
    gClient->Close();
    gRetired.push_back(std::move(gClient));
  }
}

// ---- Taking up lines ----------------------------------------------------------------------------

void Handle(const std::vector<std::string>& t, bool superseded);

void DrainLines() {
  ScopedCount depth(gDrainDepth);
  while (!gLines.empty()) {
    QueuedLine line = std::move(gLines.front());
    gLines.pop_front();
    gQueuedBytes -= line.bytes;
    if (line.drawSeat >= 0) --gQueuedDraws[line.drawSeat];
    if (line.generation != gGeneration) continue;   // a connection that has been closed
    if (line.end) {
      ConnectionEnded(line.endMessage, line.endIsFailure);
      continue;
    }
    Handle(line.tokens, line.drawSeat >= 0 && gQueuedDraws[line.drawSeat] > 0);
  }
}

// The seat a line draws (name plate, speech, marker), or -1.
int DrawSeatOf(const std::vector<std::string>& t) {
  if (t.size() < 1) return -1;
  const std::string& key = t[0];
  if (key == "SAY1" || key == "SAY2" || key == "SAY3") return key[3] - '1';
  if (t.size() < 2) return -1;
  const int n = net::ValueOf(t[1]);
  if (!ValidSlot(n) || t[1].size() != 1) return -1;
  if (key == "NEW") {
    gQueueOwnSlot = n;
    return n - 1;
  }
  if (key == "DELT") return n - 1;
  if (key == "MEMB" && n != gQueueOwnSlot) return n - 1;
  return -1;
}

void Queue(std::uint64_t generation, const std::string& raw) {
  QueuedLine line;
  line.generation = generation;
  line.tokens = SplitTokens(net::DecodeLine(raw));
  line.bytes = raw.size() + kLineCost;
  line.drawSeat = DrawSeatOf(line.tokens);
  if (line.drawSeat >= 0) {
    const int s = line.drawSeat;
    if (gQueuedDraws[s] > 0 || gSpeaking > 0) gRushed[s] = true;
    ++gQueuedDraws[s];
  }
  gQueuedBytes += line.bytes;
  gLines.push_back(std::move(line));
}

void OnConnect(std::uint64_t generation) {
  ClientCall call;
  if (generation != gGeneration) return;
  gEverConnected = true;
  // The room goes first: a relay places the player by it before it says anything.
  if (!gRoomWanted.empty()) net::SendLineNow(std::string("ROOM ") + gRoomWanted + kCrLf);
  if (!Net.NetUserName.empty()) SendLine(net::UserLine(Net.NetUserName, Net.NetCharacter) + kCrLf);
}

void OnData(std::uint64_t generation, const std::string& bytes) {
  ClientCall call;
  if (generation != gGeneration || gEnding) return;
  std::vector<std::string> lines;
  const net::FrameResult framed = net::CutLines(Net.ClientLineBuffer, bytes, lines);
  for (auto& raw : lines) Queue(generation, raw);
  // Whatever sends an endless line, or more than any server has to say, is no server
  // of ours: the lines before it are still handled, then the connection is lost.
  if (framed == net::FrameResult::Overflow || gQueuedBytes > kMaxQueuedBytes) QueueEnd(generation, kServerLeft, false);
  if (gDrainDepth == 0 && gHeld == 0) DrainLines();
}

void OnClose(std::uint64_t generation) {
  ClientCall call;
  if (generation != gGeneration) return;
  // A player who was told he is the one the match waits for, and whose time ran out,
  // has been dropped by the server.
  const bool timeUp = gWaitNamedMe && Now() >= gMyDropAt - 1500;
  QueueEnd(generation, timeUp ? kTimeUp : kServerLeft, false);
  if (gDrainDepth == 0 && gHeld == 0) DrainLines();
}

void OnError(std::uint64_t generation) {
  ClientCall call;
  if (generation != gGeneration) return;
  QueueEnd(generation, gEverConnected ? kServerLeft : kCannotConnect, true);
  if (gDrainDepth == 0 && gHeld == 0) DrainLines();
}

// ---- What each line does ------------------------------------------------------------------------

// A seat's speech line, letter by letter, or whole at once when lines for the seat came
// faster than they could be spoken.
void Speak(const std::string& text, int seat) {
  if (gRushed[seat]) {
    gRushed[seat] = false;
    ShowSpeechAtOnce(text, seat);
    return;
  }
  ScopedCount speaking(gSpeaking);
  ShowSpeech(text, seat);
}

void Handle(const std::vector<std::string>& t, bool superseded) {
  if (t.empty()) return;
  // Token n (1-based), or null: a step that needs a missing token is skipped.
  auto tok = [&t](std::size_t n) -> const std::string* { return n <= t.size() ? &t[n - 1] : nullptr; };
  const std::string& key = t[0];
  // Departures wait for a barrier only while a game runs.
  if (!InGame()) ApplyLeaving();

  if (key == "START") {
    gMatchOn = true;
    for (int s = 0; s < 3; ++s) {
      const SeatKind active = Seats.SeatActive[s];
      const int ch = Seats.SeatCharacter[s];
      if (active != SeatKind::Empty) ShowMarker(s, ch, 0);
      if ((active == SeatKind::Human || active == SeatKind::Com) && ch >= 0 && ch < kRosterSize) ShowSeatName(Roster.RosterName[ch], s);
    }
    Net.LobbyResult = 1;
  } else if (key == "NEW") {
    const int n = tok(2) ? net::ValueOf(*tok(2)) : 0;
    const bool valid = ValidSlot(n);
    if (valid) {
      Flow.OwnSlot = n;
      Seats.SeatActive[n - 1] = SeatKind::Human;
      Seats.SeatCharacter[n - 1] = User.PlayerCharacter;
      Seats.SeatName[n - 1] = User.PlayerName;
      gLeaving[n - 1] = false;
    }
    Net.NetUserName = User.PlayerName;
    if (valid && !superseded) {
      ShowSeatName(User.PlayerName, n - 1);
      Speak(kHello, n - 1);
      ShowMarker(n - 1, User.PlayerCharacter, 1);
    }
    SendLine(net::SayLine(Net.NetUserName, kHello, User.PlayerCharacter) + kCrLf);
  } else if (key == "OK") {
    if (!tok(2)) return;
    const std::string& phase = *tok(2);
    ApplyLeaving();
    if (phase == kPhaseReady) gBallSinceReady = false;
    if (phase == kPhaseThrow) {
      gThrowOk = true;
      gThrowBall = gBallSinceReady;
      for (int s = 0; s < kSeatSlots; ++s) gThrowSeats[s] = Seats.SeatActive[s];
    }
    Net.AgreedPhase = phase;
    if (!gAwaitPhase.empty() && phase == gAwaitPhase) gAwaitMet = true;
    if (gWait.on && gWait.phase == phase) ClearNotice();
    if (gWaitNamedMe) gWaitNamedMe = false;
  } else if (key == "MEMB") {
    if (!tok(2)) return;
    const int n = net::ValueOf(*tok(2));
    if (n == Flow.OwnSlot || !ValidSlot(n)) return;
    const int seat = n - 1;
    // Nobody joins a game that is running: a newcomer waits for the next one.
    if (InGame() && Seats.SeatActive[seat] == SeatKind::Empty) return;
    if (tok(5)) Seats.SeatCharacter[seat] = WireCharacter(*tok(5));
    Seats.SeatActive[seat] = SeatKind::Remote;
    gLeaving[seat] = false;
    // The seat is shown and announced by the name the player joined with.
    if (tok(3)) Seats.SeatName[seat] = ReceivedName(*tok(3));
    if (superseded) return;
    if (tok(3)) ShowSeatName(Seats.SeatName[seat], seat);
    if (tok(4)) Speak(ReceivedSpeech(*tok(4)), seat);
    ShowMarker(seat, Seats.SeatCharacter[seat], 1);
  } else if (key == "DELT") {
    if (!tok(2)) return;
    const int n = net::ValueOf(*tok(2));
    if (!ValidSlot(n)) return;
    const int seat = n - 1;
    if (InGame()) {
      if (Seats.SeatActive[seat] != SeatKind::Empty) gLeaving[seat] = true;
    } else {
      Seats.SeatActive[seat] = SeatKind::Empty;
    }
    if (superseded) return;
    ShowSeatName("      ", seat);
    Speak(kGone, seat);
    ShowMarker(seat, 99, 0);
  } else if (key == "SAY1" || key == "SAY2" || key == "SAY3") {
    const int n = key[3] - '0';
    const int seat = n - 1;
    if (n != Flow.OwnSlot) {
      if (InGame() && Seats.SeatActive[seat] == SeatKind::Empty) return;
      Seats.SeatActive[seat] = SeatKind::Remote;
    }
    if (tok(4)) Seats.SeatCharacter[seat] = WireCharacter(*tok(4));
    const std::string name = tok(2) ? ReceivedName(*tok(2)) : std::string();
    if (tok(2)) Seats.SeatName[seat] = name;
    if (!superseded) {
      if (tok(2)) ShowSeatName(name, seat);
      if (tok(3)) Speak(ReceivedSpeech(*tok(3)), seat);
      ShowMarker(seat, Seats.SeatCharacter[seat], 1);
    }
    // The host on his lobby or continue screen greets every player once.
    if (Flow.ScreenState == Screen::HostLobby && !Net.Greeted[seat]) {
      Net.Greeted[seat] = 1;
      if (tok(2)) {
        const std::string greeting = name + "さん、こんにちは!";
        Speak(greeting, 0);
        SendLine(net::SayLine(Net.NetUserName, greeting, User.PlayerCharacter) + kCrLf);
      }
    }
  } else if (key == "BALL") {
    if (!tok(2)) return;
    const net::ThrowValues v = net::DecodeBall(*tok(2));
    Ball.BallX = v.ballX;
    Ball.BallY = v.ballY;
    Ball.AimX = v.aimX;
    Ball.AimY = v.aimY;
    Ball.BallHook = v.hook;
    gBallSinceReady = true;
  } else if (key == "ROOM") {
    const std::string code = tok(2) ? net::RoomCodeOf(*tok(2)) : std::string();
    if (code.empty()) return;
    Net.RoomCode = code;
    if (Flow.ScreenState == Screen::ClientWaiting) DrawRoomCode(code);
  } else if (key == "REFUSE") {
    ConnectionEnded(net::RefusalText(tok(2) ? *tok(2) : std::string()), true);
  } else if (key == "WAIT") {
    net::WaitNotice notice;
    if (!net::ReadWaitLine(t, notice)) return;
    gServerTellsWaits = true;
    const std::int64_t endsAt = Now() + std::min<std::int64_t>(notice.seconds * 1000LL, kLongestTrustedWaitMs);
    gWaitNamedMe = std::find(notice.slots.begin(), notice.slots.end(), Flow.OwnSlot) != notice.slots.end();
    if (gWaitNamedMe) gMyDropAt = endsAt;
    // A barrier this copy waits at is given what the server says it still waits, but
    // no server holds a copy longer than kLongestTrustedWaitMs, however often it says so.
    if (notice.phase == gAwaitPhase)
      gAwaitDeadline = std::min(endsAt, gAwaitStart + kLongestTrustedWaitMs) + kWaitGraceMs;
    if (notice.slots.empty()) {
      if (gWait.on && !gWait.ownCount) ClearNotice();
      return;
    }
    WaitShown w;
    w.phase = notice.phase;
    w.endsAt = endsAt;
    w.slots = notice.slots;
    ShowNotice(std::move(w));
  }
}

}  // namespace

void SendLine(const std::string& text) {
  net::SendLineNow(text);
  plat::P().DoEvents();
}

void CloseClient() {
  ClientCall call;
  ++gGeneration;
  gEnding = false;
  // Whatever the connection was in the middle of is over with it.
  gMatchOn = false;
  gWait = WaitShown{};
  gThrowOk = gThrowBall = gBallSinceReady = false;
  for (int s = 0; s < kSeatSlots; ++s) gRushed[s] = gLeaving[s] = false;
  if (!gClient) return;
  gClient->Close();
  gRetired.push_back(std::move(gClient));
}

void SendThrow() {
  net::ThrowValues v;
  v.ballX = Ball.BallX;
  v.ballY = Ball.BallY;
  v.aimX = Ball.AimX;
  v.aimY = Ball.AimY;
  v.hook = Ball.BallHook;
  SendLine(net::BallLine(net::EncodeBall(v)) + kCrLf);
}

void AwaitPhase(const std::string& phase) {
  Net.NetTicks = 0;
  Net.AgreedPhase.clear();
  gAwaitPhase = phase;
  gAwaitMet = false;
  if (phase == kPhaseThrow) gThrowOk = false;
  const std::int64_t start = Now();
  gAwaitStart = start;
  gAwaitDeadline = start + kOwnBoundMs;
  std::int64_t downSince = -1;
  // The first line goes out on the first round whatever the count says: the lines taken
  // up before it may run events, and a tick of the one-second timer among them would
  // otherwise hold this copy's arrival back until the next resend.
  bool arrived = false;
  auto done = [&] {
    return gAwaitMet || Net.AgreedPhase == phase || !net::ClientOpen() || Flow.ScreenState == Screen::Title;
  };
  for (;;) {
    net::TakeUpLines();
    if (done()) break;
    const std::int64_t now = Now();
    if (!net::ClientConnected()) {
      // The connection is down and its close is on its way with the lines before it.
      if (downSince < 0) downSince = now;
      if (now - downSince >= kCloseGraceMs) {
        ConnectionEnded(kServerLeft, false);
        break;
      }
    } else if (now >= gAwaitDeadline) {
      // The server has not answered for longer than it would ever wait: this copy goes
      // on as without a server.
      ConnectionEnded(kNoAnswer, false);
      break;
    }
    if (!gServerTellsWaits && !gWait.on && now - start >= kNoticeAfterMs) {
      WaitShown w;
      w.ownCount = true;
      w.phase = phase;
      w.endsAt = gAwaitDeadline;
      ShowNotice(std::move(w));
    }
    RefreshNotice();
    if (!arrived || Net.NetTicks % 5 == 0) {
      // Each send moves the count on by one, so the next multiple of five is four
      // seconds away: the line is repeated every four seconds until the barrier passes.
      arrived = true;
      ++Net.NetTicks;
      SendLine(net::ComLine(phase) + kCrLf);
      continue;
    }
    plat::P().DoEvents();
    net::TakeUpLines();
    if (done()) continue;
    const std::int64_t until = std::min(gAwaitDeadline, downSince >= 0 ? downSince + kCloseGraceMs : gAwaitDeadline);
    plat::P().WaitForEvents(static_cast<int>(std::clamp<std::int64_t>(until - Now(), 1, 1000)));
  }
  if (gWait.on && gWait.ownCount) ClearNotice();
  gAwaitPhase.clear();
  gAwaitMet = false;
  gLongestWaitMs = std::max(gLongestWaitMs, Now() - start);
}

namespace net {

void ConnectClient(const std::string& host, int port, const std::string& room) {
  CloseClient();
  if (gCalls == 0) gRetired.clear();
  ClientCall call;
  gClient = plat::P().NewClient();
  const std::uint64_t generation = ++gGeneration;
  // A new connection starts a new stream: a piece of a line left by an earlier one
  // must not be glued to the new server's first line.
  Net.ClientLineBuffer.clear();
  Net.RoomCode.clear();
  gRoomWanted = room;
  gEverConnected = false;
  gLongestWaitMs = 0;
  gServerTellsWaits = false;
  gWaitNamedMe = false;
  gQueueOwnSlot = Flow.OwnSlot;
  gMatchOn = false;
  for (int s = 0; s < kSeatSlots; ++s) gLeaving[s] = false;
  gClient->onConnect = [generation] { OnConnect(generation); };
  gClient->onData = [generation](const std::string& bytes) { OnData(generation, bytes); };
  gClient->onClose = [generation] { OnClose(generation); };
  gClient->onError = [generation](const std::string&) { OnError(generation); };
  gClient->Connect(host, port);
}

void SendLineNow(const std::string& text) {
  ClientCall call;
  if (gClient && gClient->IsConnected()) gClient->Send(EncodeText(text) + kCrLf);
}

bool ClientConnected() { return gClient && gClient->IsConnected(); }

bool ClientOpen() { return gClient != nullptr || gEnding; }

LinesHeld::LinesHeld() { ++gHeld; }
LinesHeld::~LinesHeld() { --gHeld; }

void TakeUpLines() {
  ClientCall call;
  if (!gLines.empty()) DrainLines();
}

void HandleClientLine(const std::string& line) { Handle(SplitTokens(line), false); }

bool ThrowArrived(int seat) {
  if (seat < 0 || seat >= kSeatSlots) return false;
  return gThrowOk && gThrowBall && gThrowSeats[seat] == SeatKind::Remote;
}

void SettleSeats() {
  gMatchOn = false;
  ApplyLeaving();
}

bool FirstInRoom() {
  if (Flow.NetRole != Role::Client || !ClientConnected() || !ValidSlot(Flow.OwnSlot)) return false;
  for (int s = 0; s < Flow.OwnSlot - 1; ++s)
    if (Seats.SeatActive[s] != SeatKind::Empty) return false;
  return true;
}

void TickWaitDisplay() { RefreshNotice(); }

std::int64_t LongestWaitMs() { return gLongestWaitMs; }

}  // namespace net
