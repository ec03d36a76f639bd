// Real loopback TCP through both socket implementations, the headless platform's (tests,
// tools) and Qt Network's (the game on the desktop): what the line protocol and the host
// server rely on (any split of the stream, close and error events, refused requests,
// handlers that destroy their own connection).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtSockets.h"
#include "support/Headless.h"

namespace {

using plat::TcpConnection;
using plat::TcpListener;

// One socket implementation and the event loop that delivers its events.
struct Sockets {
  const char* name;
  std::function<std::unique_ptr<TcpConnection>()> newClient;
  std::function<std::unique_ptr<TcpListener>()> newListener;
  std::function<void(int ms)> waitForEvents;
};

QCoreApplication& QtApp() {
  static int argc = 1;
  static char arg0[] = "test_platform";
  static char* argv[] = {arg0, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

const Sockets kHeadless{"headless", [] { return HP().NewClient(); }, [] { return HP().NewListener(); },
                        [](int ms) { HP().WaitForEvents(ms); }};
const Sockets kQt{"qt", [] { return std::make_unique<plat::QtConnection>(); },
                  [] { return std::make_unique<plat::QtListener>(); },
                  [](int ms) {
                    QtApp();
                    QTimer limit;   // bounds the wait, as the game's own wait does
                    limit.setSingleShot(true);
                    QObject::connect(&limit, &QTimer::timeout, [] {});
                    limit.start(ms);
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                  }};

const Sockets* gSockets = &kHeadless;

// Runs the event loop until done() or a generous number of steps.
bool RunUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) gSockets->waitForEvents(20);
  return done();
}

struct Peer {
  std::unique_ptr<TcpConnection> conn;
  std::string received;
  int dataEvents = 0, connects = 0, closes = 0;
  std::vector<std::string> errors;
  void Attach(std::unique_ptr<TcpConnection> c) {
    conn = std::move(c);
    conn->onConnect = [this] { ++connects; };
    conn->onData = [this](const std::string& b) {
      received += b;
      ++dataEvents;
    };
    conn->onClose = [this] { ++closes; };
    conn->onError = [this](const std::string& d) { errors.push_back(d); };
  }
};

class Loopback : public ::testing::TestWithParam<const Sockets*> {
 protected:
  void SetUp() override {
    gSockets = GetParam();
    if (gSockets == &kQt) QtApp();
    listener = gSockets->newListener();
    ASSERT_TRUE(listener->Listen(0));
    port = listener->LocalPort();
    ASSERT_GT(port, 0);
  }
  void TearDown() override { gSockets = &kHeadless; }
  bool Headless() const { return GetParam() == &kHeadless; }
  std::unique_ptr<TcpListener> listener;
  int port = 0;
};

TEST_P(Loopback, RoundTripSurvivesAnySplitOfTheStream) {
  Peer server, client;
  listener->onConnectionRequest = [&] { server.Attach(listener->Accept()); };
  client.Attach(gSockets->newClient());
  EXPECT_FALSE(client.conn->IsConnected());
  EXPECT_FALSE(client.conn->Send("early"));
  client.conn->Connect("127.0.0.1", port);
  ASSERT_TRUE(RunUntil([&] { return client.connects == 1 && server.conn; }));
  EXPECT_TRUE(client.conn->IsConnected());
  EXPECT_EQ(server.conn->RemoteIp(), "127.0.0.1");
  EXPECT_GT(server.conn->RemotePort(), 0);

  // The headless platform can cut what arrives into pieces of three bytes.
  if (Headless()) HP().SetSocketReadChunk(3);
  std::string sjis = "SAY1 \x96\xBC\x91\x4F \x82\xB1\x82\xF1\r\n";  // raw bytes pass untouched
  ASSERT_TRUE(client.conn->Send("USER "));
  ASSERT_TRUE(client.conn->Send("ab 3\r\n" + sjis));
  ASSERT_TRUE(RunUntil([&] { return server.received.size() >= 11 + sjis.size(); }));
  EXPECT_EQ(server.received, "USER ab 3\r\n" + sjis);
  if (Headless()) {
    EXPECT_GE(server.dataEvents, 7);  // at most three bytes per event
  }

  if (Headless()) HP().SetSocketReadChunk(65536);
  std::string reply(1000000, 'z');  // more than the socket buffers take at once
  ASSERT_TRUE(server.conn->Send(reply));
  ASSERT_TRUE(RunUntil([&] { return client.received.size() >= reply.size(); }));
  EXPECT_EQ(client.received, reply);
  EXPECT_TRUE(client.errors.empty());
  EXPECT_TRUE(server.errors.empty());
}

TEST_P(Loopback, PeerCloseIsReportedButOwnCloseIsNot) {
  Peer server, client;
  listener->onConnectionRequest = [&] { server.Attach(listener->Accept()); };
  client.Attach(gSockets->newClient());
  client.conn->Connect("localhost", port);
  ASSERT_TRUE(RunUntil([&] { return client.connects == 1 && server.conn; }));
  client.conn->Send("bye\r\n");
  client.conn->Close();
  ASSERT_TRUE(RunUntil([&] { return server.closes == 1; }));
  EXPECT_EQ(server.received, "bye\r\n");  // data sent before the close arrives first
  EXPECT_FALSE(server.conn->IsConnected());
  EXPECT_FALSE(server.conn->Send("late"));
  for (int i = 0; i < 5; ++i) gSockets->waitForEvents(20);
  EXPECT_EQ(client.closes, 0);
  EXPECT_TRUE(client.errors.empty());
}

TEST_P(Loopback, ARefusedRequestIsSeenAsClosedByTheClient) {
  for (bool leaveAlone : {false, true}) {
    int requests = 0;
    listener->onConnectionRequest = [&] {
      ++requests;
      if (!leaveAlone) listener->Refuse();
    };
    Peer client;
    client.Attach(gSockets->newClient());
    client.conn->Connect("127.0.0.1", port);
    ASSERT_TRUE(RunUntil([&] { return client.closes + static_cast<int>(client.errors.size()) > 0; }))
        << "leaveAlone=" << leaveAlone;
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(client.closes, 1);
    EXPECT_FALSE(client.conn->IsConnected());
  }
}

TEST_P(Loopback, AHandlerMayDestroyItsOwnConnection) {
  Peer client;
  std::unique_ptr<TcpConnection> server;
  int closes = 0;
  listener->onConnectionRequest = [&] {
    server = listener->Accept();
    server->onClose = [&] {
      ++closes;
      server.reset();  // the slot's element is destroyed inside its own Close event
    };
  };
  client.Attach(gSockets->newClient());
  client.conn->Connect("127.0.0.1", port);
  ASSERT_TRUE(RunUntil([&] { return server != nullptr && client.connects == 1; }));
  client.conn->Close();
  ASSERT_TRUE(RunUntil([&] { return closes == 1; }));
  EXPECT_EQ(server, nullptr);
}

TEST_P(Loopback, FailuresArriveAsErrorEvents) {
  auto probe = gSockets->newListener();
  ASSERT_TRUE(probe->Listen(0));
  int freePort = probe->LocalPort();
  // The port is taken while probe listens.
  auto second = gSockets->newListener();
  EXPECT_FALSE(second->Listen(freePort));
  probe->Close();

  for (std::string host : {std::string("127.0.0.1"), std::string("no-such-host.invalid")}) {
    Peer client;
    client.Attach(gSockets->newClient());
    client.conn->Connect(host, freePort);
    EXPECT_TRUE(client.errors.empty());  // never raised behind the game's back
    ASSERT_TRUE(RunUntil([&] { return !client.errors.empty(); })) << host;
    EXPECT_EQ(client.connects, 0);
    EXPECT_FALSE(client.conn->IsConnected());
  }
}

// The sockets of this process on a local port: listening or accepted.
std::vector<int> SocketsOnPort(int port, bool listening) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int accepting = 0;
    socklen_t alen = sizeof accepting;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET ||
        ntohs(a.sin_port) != port || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &alen) != 0)
      continue;
    if ((accepting != 0) == listening) found.push_back(fd);
  }
  return found;
}

// A burst of players knocking at once waits in a long queue instead of hanging, a
// silent accepted peer is probed, and what a peer does not read is counted.
TEST_P(Loopback, BurstsAreQueuedSilentPeersProbedAndUnreadBytesCounted) {
  const std::vector<int> listeners = SocketsOnPort(port, true);
  ASSERT_EQ(listeners.size(), 1u);
  tcp_info info{};
  socklen_t len = sizeof info;
  ASSERT_EQ(::getsockopt(listeners[0], IPPROTO_TCP, TCP_INFO, &info, &len), 0);
  int somaxconn = 4096;
  std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
  EXPECT_GE(static_cast<int>(info.tcpi_sacked), std::min(1024, somaxconn)) << "the listen backlog";

  Peer server, client;
  listener->onConnectionRequest = [&] { server.Attach(listener->Accept()); };
  client.Attach(gSockets->newClient());
  client.conn->Connect("127.0.0.1", port);
  ASSERT_TRUE(RunUntil([&] { return client.connects == 1 && server.conn; }));
  const std::vector<int> accepted = SocketsOnPort(port, false);
  ASSERT_EQ(accepted.size(), 1u);
  int on = 0, idle = 0;
  socklen_t n = sizeof on;
  ASSERT_EQ(::getsockopt(accepted[0], SOL_SOCKET, SO_KEEPALIVE, &on, &n), 0);
  ASSERT_EQ(::getsockopt(accepted[0], IPPROTO_TCP, TCP_KEEPIDLE, &idle, &n), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(idle, 30);

  // The client stops reading: what the system cannot take waits, and is counted.
  client.conn->onData = [](const std::string&) {};
  EXPECT_EQ(server.conn->QueuedBytes(), 0u);
  const std::string chunk(1 << 20, 'q');
  for (int i = 0; i < 64 && server.conn->QueuedBytes() == 0; ++i) server.conn->Send(chunk);
  EXPECT_GT(server.conn->QueuedBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothImplementations, Loopback, ::testing::Values(&kHeadless, &kQt),
                         [](const ::testing::TestParamInfo<const Sockets*>& info) { return info.param->name; });

}  // namespace
