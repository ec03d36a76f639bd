#include "net/Client.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "common/State.h"
#include "net/Protocol.h"
#include "platform/Platform.h"
#include "screens/Panels.h"

namespace {

constexpr const char* kBoxTitle = "Tarvelo 2nd";

std::unique_ptr<plat::TcpConnection> gClient;
// Connections that were closed wait here until no handler of the client is running.
std::vector<std::unique_ptr<plat::TcpConnection>> gRetired;
std::uint64_t gGeneration = 0;   // which connection the events and lines belong to
int gCalls = 0;

// Lines are taken up in the order they arrived. A handler may let events run (a send,
// a drawing); lines that arrive meanwhile are taken up by that nested pass, after the
// ones already waiting, so the handler that yielded never holds the others back (the
// host may start a whole game from inside such a pass).
struct QueuedLine {
  std::uint64_t generation = 0;
  std::string text;
};
std::deque<QueuedLine> gLines;

// The phase AwaitPhase is waiting for, and whether its "OK" has come. The OK is noted
// the moment it arrives, so a later "OK" for another phase (the host's resubmission
// after a departure sends "OK OK") cannot hide it before the wait looks again.
std::string gAwaitPhase;
bool gAwaitMet = false;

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

// A character number from the wire that is not a roster index counts as character 0,
// as non-numeric text does.
int WireCharacter(const std::string& token) {
  int c = net::ValueOf(token);
  return c >= 0 && c < kRosterSize ? c : 0;
}

void DropRemoteSeats() {
  for (int s = 0; s < kSeatSlots; ++s) {
    if (Seats.SeatActive[s] == SeatKind::Remote) Seats.SeatActive[s] = SeatKind::Empty;
  }
}

// The server closed the connection (or sent what no server sends). Without the server
// no remote player can throw again: their seats are dropped whatever screen is up (a
// running game goes on with the seats at this machine; a host whose own server went
// away in the lobby starts no game with players he cannot reach).
void ServerGone() {
  plat::P().MessageBox("サーバーから切断されました", kBoxTitle, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
  CloseClient();
  DropRemoteSeats();
  if (Flow.ScreenState == Screen::ClientAddress || Flow.ScreenState == Screen::ClientWaiting) Net.LobbyResult = 2;
}

void ConnectFailed() {
  plat::P().MessageBox("接続できませんでした", kBoxTitle, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
  Net.LobbyResult = 2;
  CloseClient();
  DropRemoteSeats();
}

void DrainLines() {
  while (!gLines.empty()) {
    QueuedLine line = std::move(gLines.front());
    gLines.pop_front();
    if (line.generation != gGeneration) continue;   // a connection that has been closed
    net::HandleClientLine(line.text);
  }
}

void OnConnect(std::uint64_t generation) {
  ClientCall call;
  if (generation != gGeneration) return;
  if (!Net.NetUserName.empty()) SendLine(net::UserLine(Net.NetUserName, Net.NetCharacter) + kCrLf);
}

void OnData(std::uint64_t generation, const std::string& bytes) {
  ClientCall call;
  if (generation != gGeneration) return;
  std::vector<std::string> lines;
  net::FrameResult framed = net::CutLines(Net.ClientLineBuffer, bytes, lines);
  for (auto& raw : lines) gLines.push_back(QueuedLine{generation, net::DecodeLine(raw)});
  if (framed == net::FrameResult::Overflow) {
    // Whatever sends an endless line is no server of ours: the lines before it are
    // still handled, then the connection is treated as lost.
    DrainLines();
    if (generation == gGeneration) ServerGone();
    return;
  }
  DrainLines();
}

void OnClose(std::uint64_t generation) {
  ClientCall call;
  if (generation != gGeneration) return;
  ServerGone();
}

void OnError(std::uint64_t generation) {
  ClientCall call;
  if (generation != gGeneration) return;
  ConnectFailed();
}

}  // namespace

void SendLine(const std::string& text) {
  net::SendLineNow(text);
  plat::P().DoEvents();
}

void CloseClient() {
  ClientCall call;
  ++gGeneration;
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
  for (;;) {
    if (gAwaitMet || Net.AgreedPhase == phase) break;
    if (!net::ClientConnected() || Flow.ScreenState == Screen::Title) break;
    if (Net.NetTicks % 5 == 0) {
      // Each send moves the count on by one, so the next multiple of five is four
      // seconds away: the line is repeated every four seconds until the barrier passes.
      ++Net.NetTicks;
      SendLine(net::ComLine(phase) + kCrLf);
      continue;
    }
    plat::P().DoEvents();
    if (gAwaitMet || Net.AgreedPhase == phase || !net::ClientConnected() || Flow.ScreenState == Screen::Title) continue;
    plat::P().WaitForEvents(1000);
  }
  gAwaitPhase.clear();
  gAwaitMet = false;
}

namespace net {

void ConnectClient(const std::string& host, int port) {
  CloseClient();
  if (gCalls == 0) gRetired.clear();
  ClientCall call;
  gClient = plat::P().NewClient();
  const std::uint64_t generation = ++gGeneration;
  // A new connection starts a new stream: a piece of a line left by an earlier one
  // must not be glued to the new server's first line.
  Net.ClientLineBuffer.clear();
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

bool ClientOpen() { return gClient != nullptr; }

void HandleClientLine(const std::string& line) {
  const std::vector<std::string> t = SplitTokens(line);
  if (t.empty()) return;
  // Token n (1-based), or null: a step that needs a missing token is skipped.
  auto tok = [&t](std::size_t n) -> const std::string* { return n <= t.size() ? &t[n - 1] : nullptr; };
  const std::string& key = t[0];

  if (key == "START") {
    for (int s = 0; s < 3; ++s) {
      const SeatKind active = Seats.SeatActive[s];
      const int ch = Seats.SeatCharacter[s];
      if (active != SeatKind::Empty) ShowMarker(s, ch, 0);
      if ((active == SeatKind::Human || active == SeatKind::Com) && ch >= 0 && ch < kRosterSize) ShowSeatName(Roster.RosterName[ch], s);
    }
    Net.LobbyResult = 1;
  } else if (key == "NEW") {
    const int n = tok(2) ? ValueOf(*tok(2)) : 0;
    const bool valid = ValidSlot(n);
    if (valid) {
      Flow.OwnSlot = n;
      Seats.SeatActive[n - 1] = SeatKind::Human;
      Seats.SeatCharacter[n - 1] = User.PlayerCharacter;
      Seats.SeatName[n - 1] = User.PlayerName;
    }
    Net.NetUserName = User.PlayerName;
    if (valid) {
      ShowSeatName(User.PlayerName, n - 1);
      ShowSpeech("よろしく", n - 1);
      ShowMarker(n - 1, User.PlayerCharacter, 1);
    }
    SendLine(SayLine(Net.NetUserName, "よろしく", User.PlayerCharacter) + kCrLf);
  } else if (key == "OK") {
    if (tok(2)) {
      Net.AgreedPhase = *tok(2);
      if (!gAwaitPhase.empty() && *tok(2) == gAwaitPhase) gAwaitMet = true;
    }
  } else if (key == "MEMB") {
    if (!tok(2)) return;
    const int n = ValueOf(*tok(2));
    if (n == Flow.OwnSlot || !ValidSlot(n)) return;
    const int seat = n - 1;
    if (tok(5)) Seats.SeatCharacter[seat] = WireCharacter(*tok(5));
    Seats.SeatActive[seat] = SeatKind::Remote;
    if (tok(3)) ShowSeatName(*tok(3), seat);
    if (tok(4)) ShowSpeech(*tok(4), seat);
    ShowMarker(seat, Seats.SeatCharacter[seat], 1);
  } else if (key == "DELT") {
    if (!tok(2)) return;
    const int n = ValueOf(*tok(2));
    if (!ValidSlot(n)) return;
    const int seat = n - 1;
    ShowSeatName("      ", seat);
    ShowSpeech("いなくなった!!", seat);
    ShowMarker(seat, 99, 0);
    Seats.SeatActive[seat] = SeatKind::Empty;
  } else if (key == "SAY1" || key == "SAY2" || key == "SAY3") {
    const int n = key[3] - '0';
    const int seat = n - 1;
    if (n != Flow.OwnSlot) Seats.SeatActive[seat] = SeatKind::Remote;
    if (tok(4)) Seats.SeatCharacter[seat] = WireCharacter(*tok(4));
    if (tok(2)) {
      Seats.SeatName[seat] = *tok(2);
      ShowSeatName(*tok(2), seat);
    }
    if (tok(3)) ShowSpeech(*tok(3), seat);
    ShowMarker(seat, Seats.SeatCharacter[seat], 1);
    // The host on his lobby or continue screen greets every player once.
    if (Flow.ScreenState == Screen::HostLobby && !Net.Greeted[seat]) {
      Net.Greeted[seat] = 1;
      if (tok(2)) {
        ShowSpeech(*tok(2) + "さん、こんにちは!", 0);
        SendLine("SAY " + Net.NetUserName + " " + *tok(2) + "さん、こんにちは! " + std::to_string(User.PlayerCharacter) +
                 kCrLf);
      }
    }
  } else if (key == "BALL") {
    if (!tok(2)) return;
    const ThrowValues v = DecodeBall(*tok(2));
    Ball.BallX = v.ballX;
    Ball.BallY = v.ballY;
    Ball.AimX = v.aimX;
    Ball.AimY = v.aimY;
    Ball.BallHook = v.hook;
  }
}

}  // namespace net
