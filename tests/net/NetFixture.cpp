#include "NetFixture.h"

#include "core/GameData.h"
#include "core/State.h"
#include "net/Client.h"
#include "net/Server.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"

bool RunUntil(const std::function<bool()>& done, int steps) {
  for (int i = 0; i < steps; ++i) {
    if (done()) return true;
    HP().WaitForEvents(20);
  }
  return done();
}

void WirePeer::Attach(std::unique_ptr<plat::TcpConnection> c) {
  conn = std::move(c);
  connected = conn->IsConnected();
  conn->onConnect = [this] { connected = true; };
  conn->onData = [this](const std::string& b) {
    bytes += b;
    std::vector<std::string> raw;
    framer.Append(b, raw);
    for (auto& r : raw) {
      lines.push_back(net::DecodeLine(r));
      if (onLine) onLine(lines.back());
    }
  };
  conn->onClose = [this] { closed = true; };
  conn->onError = [this](const std::string&) { failed = true; };
}

void WirePeer::Connect(int port) {
  Attach(plat::P().NewClient());
  conn->Connect("127.0.0.1", port);
}

bool WirePeer::Join(int port) {
  Connect(port);
  return RunUntil([this] { return !lines.empty() || closed || failed; }) && !lines.empty() &&
         lines[0].rfind("NEW ", 0) == 0;
}

void WirePeer::Send(const std::string& line) { conn->Send(net::EncodeText(line) + kCrLf); }

void WirePeer::SendBytes(const std::string& raw) { conn->Send(raw); }

bool WirePeer::WaitLines(std::size_t n) {
  return RunUntil([this, n] { return lines.size() >= n; });
}

bool WirePeer::WaitFor(const std::string& line) {
  return RunUntil([this, &line] {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  });
}

bool WirePeer::WaitGone() {
  return RunUntil([this] { return closed || failed; });
}

std::vector<std::string> WirePeer::From(std::size_t from) const {
  return from < lines.size() ? std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end())
                             : std::vector<std::string>{};
}

void FakeServer::Open() {
  peer = std::make_unique<WirePeer>();
  listener = HP().NewListener();
  listener->Listen(0);
  listener->onConnectionRequest = [this] { peer->Attach(listener->Accept()); };
}

bool FakeServer::AcceptGame() {
  net::ConnectClient("127.0.0.1", listener->LocalPort());
  return RunUntil([this] { return peer->conn && net::ClientConnected(); });
}

std::vector<std::string> FakeServer::Received() const {
  std::vector<std::string> out;
  for (const auto& l : peer->lines)
    if (!l.empty()) out.push_back(l);
  return out;
}

void NetTest::SetUp() {
  ResetAllState();
  InitGameData();
  SizeSheetsBlank();
  ResetCanvas();
  net::SetGamePort(0);
  // NetTime: the one-second counter the barrier's resend is timed by.
  HP().StartTimer(1000, [] {
    if (++Net.NetTicks > 1000) Net.NetTicks = 0;
  });
  // A wait that never ends fails the test instead of hanging it.
  HP().SetDeadlineMs(30 * 60 * 1000);
}

void NetTest::TearDown() {
  HP().onIdle = nullptr;
  HP().onModal = nullptr;
  CloseClient();
  CloseServerWindow();
  net::SetGamePort(kServerPort);
}
