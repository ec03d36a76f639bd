// The host server over real loopback sockets: acceptance, the slot table, the member
// lists, the barrier, departures, relaying, and what a misbehaving peer cannot do.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "net/Client.h"
#include "net/HostServer.h"
#include "net/Server.h"

namespace {

using Strings = std::vector<std::string>;

// A server with no window and no player of its own, as the relay daemon runs it.
class RelayTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // The server gets default Rules and a null second argument. Listen(0) lets the system pick the
    // port, which Port() reads back for the peers to dial.
    server = std::make_unique<net::HostServer>(net::HostServer::Rules{}, nullptr);
    ASSERT_TRUE(server->Listen(0));
    port = server->Port();
  }
  void TearDown() override {
    // The server is destroyed before the base teardown, so its connections close while the state
    // NetTest::SetUp prepared still exists.
    server.reset();
    NetTest::TearDown();
  }
  // Joins `n` peers, one after the other, each sending its USER line.
  void JoinAll(std::vector<WirePeer>& peers) {
    // Peers join one at a time, so peer i always gets slot i + 1. Each one names itself "P<slot>"
    // with character i.
    for (std::size_t i = 0; i < peers.size(); ++i) {
      ASSERT_TRUE(peers[i].Join(port)) << "peer " << i;
      peers[i].Send("USER P" + std::to_string(i + 1) + " " + std::to_string(i));
      // The wait on the name cell ensures USER was handled before the next join, so each
      // newcomer's member list already shows the earlier names.
      ASSERT_TRUE(RunUntil([&] { return server->Cell(static_cast<int>(i) + 1, net::L_NAME) == "P" + std::to_string(i + 1); }));
    }
    // This drains the member lines still on their way, so tests can take their marks from a
    // settled line count.
    Quiet(peers);
  }
  // Runs events until the lines on their way have all come in.
  static void Quiet(std::vector<WirePeer>& peers) {
    std::size_t seen = 0, still = 0;
    // Quiet stops after five waits of 20 ms in a row in which no peer received a line, about 100
    // ms of silence. It has no upper bound while lines keep coming.
    while (still < 5) {
      HP().WaitForEvents(20);
      std::size_t now = 0;
      for (const auto& p : peers) now += p.lines.size();
      still = now == seen ? still + 1 : 0;
      seen = now;
    }
  }
  // Makes sure everything sent so far has been handled: a HELP for the peer's own
  // slot comes back as that slot's member line.
  void Settle(WirePeer& peer, int slot) {
    std::size_t before = peer.lines.size();
    // The server handles one connection's lines in order. The HELP answer, which is two lines,
    // therefore arrives only after everything sent before it.
    peer.Send("HELP " + std::to_string(slot));
    ASSERT_TRUE(RunUntil([&] { return peer.lines.size() >= before + 2; }));
  }
  std::unique_ptr<net::HostServer> server;
  int port = 0;
};

TEST_F(RelayTest, ThreePlayersGetSlotsInOrderAndAFourthIsToldTheMatchIsFull) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(peers[i].lines[0], "NEW " + std::to_string(i + 1));
  // The newcomer hears about everybody already there, itself last.
  EXPECT_EQ(peers[2].lines[1], "MEMB 1 P1  0");
  EXPECT_EQ(peers[2].lines[2], "MEMB 2 P2  1");
  EXPECT_EQ(peers[2].lines[3], "MEMB 3   (NO)");
  EXPECT_EQ(server->Caption(), "Server - 3 Clients");
  EXPECT_EQ(server->Cell(3, net::L_IP), "127.0.0.1");
  // The data column still reads "NEW" here, after slot 3's USER line was handled.
  EXPECT_EQ(server->Cell(3, net::L_DATA), "NEW");
  EXPECT_NE(server->Cell(3, net::L_PORT), "");

  WirePeer fourth;
  fourth.Connect(port);
  // The refused connection is closed by the server, not left open after REFUSE FULL, and it takes
  // no slot.
  ASSERT_TRUE(fourth.WaitGone()) << "a refused player must not be left waiting";
  EXPECT_EQ(fourth.lines, Strings{"REFUSE FULL"});
  EXPECT_EQ(server->OccupiedCount(), 3);
  EXPECT_FALSE(server->Occupied(4));
}

TEST_F(RelayTest, UserArrivingInThreePiecesIsOneLine) {
  WirePeer peer;
  ASSERT_TRUE(peer.Join(port));
  ASSERT_TRUE(peer.WaitLines(2));
  const std::string user = net::EncodeText("USER レイン 3");
  // The three pieces are the first two bytes, the rest with only the CR, then the LF with an empty
  // line. Events run between them so each piece arrives in its own read.
  for (const std::string& piece : {user.substr(0, 2), user.substr(2) + "\r", std::string("\n\r\n")}) {
    peer.SendBytes(piece);
    for (int i = 0; i < 5; ++i) HP().WaitForEvents(20);
  }
  // The last field of USER lands in the L_TMP cell, so seeing "3" there shows that the split line
  // was handled as one.
  ASSERT_TRUE(RunUntil([&] { return server->Cell(1, net::L_TMP) == "3"; }));
  Settle(peer, 1);
  // Its own member line twice (for USER), then twice more for the HELP that settled it.
  EXPECT_EQ(peer.From(2), (Strings(4, "MEMB 1 レイン  3")));
}

TEST_F(RelayTest, UserLineSendsEachSlotItsOwnMemberLineAndTheLastToTheSender) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  std::vector<std::size_t> before;
  for (auto& p : peers) before.push_back(p.lines.size());
  peers[1].Send("USER ワカ 1");
  // The sender gets two lines: its own member line and slot 3's. Settling the other two peers
  // ensures their copies of the USER reply came before the marks are read.
  ASSERT_TRUE(RunUntil([&] { return peers[1].lines.size() >= before[1] + 2; }));
  Settle(peers[0], 1);
  Settle(peers[2], 3);
  // The first new line for each peer comes from the USER and not from the HELP, since the HELP was
  // sent later.
  EXPECT_EQ(peers[0].From(before[0])[0], "MEMB 1 P1  0");
  Strings two = peers[1].From(before[1]);
  two.resize(2);
  EXPECT_EQ(two, (Strings{"MEMB 2 ワカ  1", "MEMB 3 P3  2"}));
  EXPECT_EQ(peers[2].From(before[2])[0], "MEMB 3 P3  2");
}

TEST_F(RelayTest, FreedSlotIsReusedAndTheOthersKeepTheirs) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  std::size_t mark1 = peers[0].lines.size(), mark3 = peers[2].lines.size();
  // The close runs on the peer's side; the server must notice it from the socket.
  peers[1].conn->Close();
  ASSERT_TRUE(RunUntil([&] { return !server->Occupied(2); }));
  ASSERT_TRUE(peers[0].WaitFor("DELT 2"));
  ASSERT_TRUE(peers[2].WaitFor("DELT 2"));
  EXPECT_EQ(peers[0].From(mark1)[0], "DELT 2");
  EXPECT_EQ(peers[2].From(mark3)[0], "DELT 2");
  EXPECT_EQ(server->Caption(), "Server - 2 Clients");
  // Every column of the freed row is blanked, not only the name.
  for (int c = 0; c < net::kTableColumns; ++c) EXPECT_EQ(server->Cell(2, c), "") << "column " << c;

  WirePeer again;
  ASSERT_TRUE(again.Join(port));
  // The lowest free slot is taken again, so the newcomer gets 2 while slots 1 and 3 keep their
  // rows.
  EXPECT_EQ(again.lines[0], "NEW 2");
  ASSERT_TRUE(again.WaitLines(4));
  EXPECT_EQ(again.From(1), (Strings{"MEMB 1 P1  0", "MEMB 2   (NO)", "MEMB 3 P3  2"}));
  EXPECT_EQ(server->Cell(3, net::L_NAME), "P3");
  // All three slots are taken again, so the first free slot is 4, one past them.
  EXPECT_EQ(server->FirstFreeSlot(), 4);
}

TEST_F(RelayTest, BarrierPassesWhenEveryOccupiedSlotHasThePhase) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  peers[1].conn->Close();   // slots 1 and 3 are left
  ASSERT_TRUE(RunUntil([&] { return !server->Occupied(2); }));
  std::size_t mark = peers[0].lines.size();
  peers[0].Send("COM 準備待ち");
  // Waiting for slot 1's phase first fixes the order: slot 3's COM is then the one that completes
  // the barrier.
  ASSERT_TRUE(RunUntil([&] { return server->Cell(1, net::L_TMP) == "準備待ち"; }));
  peers[2].Send("COM 準備待ち");
  ASSERT_TRUE(peers[0].WaitFor("OK 準備待ち"));
  ASSERT_TRUE(peers[2].WaitFor("OK 準備待ち"));
  // When the barrier passes, every row reads "OK", including row 2 which has no player.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(server->Cell(r, net::L_TMP), "OK") << "row " << r;
  // A late repeat of the same phase only marks the sender; nothing is sent.
  peers[2].Send("COM 準備待ち");
  Settle(peers[0], 1);
  Strings after = peers[0].From(mark);
  EXPECT_EQ(std::count(after.begin(), after.end(), "OK 準備待ち"), 1);
  EXPECT_EQ(server->Cell(3, net::L_TMP), "準備待ち");
  EXPECT_EQ(server->Cell(1, net::L_TMP), "OK");
}

TEST_F(RelayTest, DepartureCompletesTheBarrierTheLeaverHeldOpen) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  std::size_t mark = peers[2].lines.size();
  peers[0].Send("COM 投球情報");
  peers[2].Send("COM 投球情報");
  // Both remaining players must be marked before the close, so that the departure is what
  // completes the barrier.
  ASSERT_TRUE(RunUntil([&] { return server->Cell(3, net::L_TMP) == "投球情報" && server->Cell(1, net::L_TMP) == "投球情報"; }));
  peers[1].conn->Close();
  ASSERT_TRUE(peers[2].WaitFor("OK 投球情報"));
  ASSERT_TRUE(peers[0].WaitFor("OK 投球情報"));
  Strings got = peers[2].From(mark);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "DELT 2");
  // The departure is announced before the OK it caused.
  EXPECT_EQ(got[1], "OK 投球情報");
}

TEST_F(RelayTest, ComWithoutPhaseSetsEveryRowToOkAndSendsNothing) {
  std::vector<WirePeer> peers(2);
  JoinAll(peers);
  peers[1].Send("COM 準備待ち");
  ASSERT_TRUE(RunUntil([&] { return server->Cell(2, net::L_TMP) == "準備待ち"; }));
  std::size_t mark = peers[0].lines.size();
  peers[0].Send("COM");
  // Row 3 holds no player; its "OK" shows that the bare COM was handled, since it writes every
  // row.
  ASSERT_TRUE(RunUntil([&] { return server->Cell(3, net::L_TMP) == "OK"; }));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(server->Cell(r, net::L_TMP), "OK") << "row " << r;
  Settle(peers[0], 1);
  // The bare COM sends no OK line, even though every row now reads OK.
  for (const auto& l : peers[0].From(mark)) EXPECT_NE(l.rfind("OK", 0), 0u) << l;
}

TEST_F(RelayTest, SayBroadcastsWithTheSlotAndOtherKeywordsAreRelayedToTheOthersOnly) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  std::vector<std::size_t> mark;
  for (auto& p : peers) mark.push_back(p.lines.size());
  // The tab and repeated spaces are not echoed. The server rebuilds the line with single spaces
  // and the sender's slot in the keyword, and sends it to everybody, the sender included.
  peers[1].Send("SAY\tワカ  ａｂｃ   1");
  for (auto& p : peers) ASSERT_TRUE(p.WaitFor("SAY2 ワカ ａｂｃ 1"));
  EXPECT_EQ(server->Cell(2, net::L_MSG), "ａｂｃ");

  // Relayed byte for byte, even what the server cannot decode.
  const std::string odd = "START\r\n";
  // sizeof minus one keeps the embedded NUL and drops only the terminator.
  static const char kOdd[] = "\xff\xfe ZAP \x00 x";
  const std::string junk = std::string(kOdd, sizeof kOdd - 1) + "\r\n";
  peers[0].SendBytes(odd + junk);
  ASSERT_TRUE(RunUntil([&] { return peers[2].bytes.find(junk) != std::string::npos; }));
  ASSERT_TRUE(RunUntil([&] { return peers[1].bytes.find(junk) != std::string::npos; }));
  // The two lines arrive back to back: relaying keeps their order and inserts nothing between
  // them.
  EXPECT_NE(peers[1].bytes.find("START\r\n" + junk), std::string::npos);
  Settle(peers[0], 1);
  // Ordinary keywords are not echoed to their sender.
  for (const auto& l : peers[0].From(mark[0])) EXPECT_NE(l, "START");

  // A BALL goes to everybody, the thrower included.
  peers[2].Send("BALL 4354004413000071");
  for (auto& p : peers) ASSERT_TRUE(p.WaitFor("BALL 4354004413000071"));
  peers[0].Send("COMC");
  // COMC empties the L_TMP cell of row 1 and of the empty row 3.
  ASSERT_TRUE(RunUntil([&] { return server->Cell(1, net::L_TMP).empty(); }));
  EXPECT_EQ(server->Cell(3, net::L_TMP), "");
}

TEST_F(RelayTest, NumbersAndBytesFromTheWireCannotHurtTheServer) {
  std::vector<WirePeer> peers(2);
  JoinAll(peers);
  // HELP for rows that do not exist is skipped; HELP 0 goes to everybody.
  for (const char* line : {"HELP 99", "HELP -1", "HELP", "HELP 2147483647999"}) peers[0].Send(line);
  // This holds NULs, blank and whitespace-only lines, and keywords with missing fields. sizeof
  // minus one keeps the NULs in.
  static const char kJunk[] = "\0\0\0\r\n\r\n \t \r\nUSER\r\nSAY\r\nSAY x\r\nBALL\r\n";
  static const char kBadName[] = "USER \x81\x00\xff\x85 7\r\n";
  peers[0].SendBytes(std::string(kJunk, sizeof kJunk - 1));
  peers[0].SendBytes(std::string(kBadName, sizeof kBadName - 1));
  // The bad name still sets the character cell to 7, and its undecodable bytes show as U+FFFD in
  // the name cell.
  ASSERT_TRUE(RunUntil([&] { return server->Cell(1, net::L_TMP) == "7"; }));
  Quiet(peers);
  EXPECT_NE(server->Cell(1, net::L_NAME).find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(server->OccupiedCount(), 2);
  std::size_t mark = peers[1].lines.size();
  peers[0].Send("HELP 0");
  ASSERT_TRUE(RunUntil([&] { return peers[1].lines.size() >= mark + 2; }));
  // For HELP 0, each peer is sent its own member line twice; peer 2 gets its own slot's line
  // twice.
  EXPECT_EQ(peers[1].From(mark), (Strings{"MEMB 2 P2  1", "MEMB 2 P2  1"}));
}

TEST_F(RelayTest, EndlessLineClosesOnlyThatConnection) {
  std::vector<WirePeer> peers(2);
  JoinAll(peers);
  const std::string chunk(1000, 'x');
  // This sends up to 6000 bytes with no line end, stopping early once the server closes the
  // connection.
  for (int i = 0; i < 6 && !peers[0].closed; ++i) {
    peers[0].SendBytes(chunk);
    HP().WaitForEvents(20);
  }
  ASSERT_TRUE(peers[0].WaitGone());
  // The overflow frees slot 1 as an ordinary departure, and the other player can still talk.
  ASSERT_TRUE(peers[1].WaitFor("DELT 1"));
  EXPECT_FALSE(server->Occupied(1));
  peers[1].Send("SAY P2 まだいる 1");
  EXPECT_TRUE(peers[1].WaitFor("SAY2 P2 まだいる 1"));
}

// ---- What a player may not do, and how long the server waits ------------------------------

TEST_F(RelayTest, LinesOnlyAServerSendsAreDroppedWhenAPlayerSendsThem) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  std::vector<std::size_t> mark;
  for (auto& p : peers) mark.push_back(p.lines.size());
  const char* forged[] = {"NEW 3",         "DELT 1",   "MEMB 1 偽物 x 0", "OK 準備待ち",
                          "SAY1 偽物 x 0", "SAY2 a b 1", "SAY3 a b 2",      "ROOM ABCD",
                          "REFUSE FULL",   "WAIT 準備待ち 30 1"};
  // None of these lines reaches anyone. Each one adds to the room's dropped count, which must
  // match the size of the array.
  for (const char* line : forged) peers[1].Send(line);
  peers[1].Send("START");   // an ordinary line after them still passes
  ASSERT_TRUE(peers[0].WaitFor("START"));
  ASSERT_TRUE(peers[2].WaitFor("START"));
  EXPECT_EQ(peers[0].From(mark[0]), Strings{"START"});
  EXPECT_EQ(peers[2].From(mark[2]), Strings{"START"});
  EXPECT_EQ(server->TheRoom().LinesDropped(), std::size(forged));
  // The forged MEMB changed no table row.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(server->Cell(r, net::L_NAME), "P" + std::to_string(r));
}

TEST_F(RelayTest, OneBallPassesPerThrow) {
  std::vector<WirePeer> peers(3);
  JoinAll(peers);
  auto balls = [](const WirePeer& p) {
    Strings out;
    for (const auto& l : p.lines)
      if (l.rfind("BALL ", 0) == 0) out.push_back(l);
    return out;
  };
  auto barrier = [&](const char* phase) {
    for (auto& p : peers) p.Send(std::string("COM ") + phase);
    for (auto& p : peers) ASSERT_TRUE(p.WaitFor(std::string("OK ") + phase));
    // Clearing after each barrier leaves only the lines of the current throw to count.
    for (auto& p : peers) p.lines.clear();
  };
  barrier(kPhaseReady);
  peers[0].Send("BALL 4354004413000071");   // the thrower
  // Only the first BALL after the barrier passes on; this second one in the same throw is not
  // relayed.
  peers[2].Send("BALL 1004001003000000");   // a forged second ball in the same throw
  peers[1].Send("COM 投球情報");
  peers[2].Send("COM 投球情報");
  peers[0].Send("COM 投球情報");
  for (auto& p : peers) ASSERT_TRUE(p.WaitFor("OK 投球情報"));
  for (auto& p : peers) EXPECT_EQ(balls(p), Strings{"BALL 4354004413000071"});
  for (auto& p : peers) p.lines.clear();
  // The next throw takes its own ball again.
  barrier(kPhaseReady);
  peers[1].Send("BALL 2004002003000010");
  // A new 準備待ち barrier lets the next throw pass its own BALL, here from another slot.
  for (auto& p : peers) ASSERT_TRUE(p.WaitFor("BALL 2004002003000010"));
}

TEST_F(RelayTest, APlayerWhoNeverSaysWhoHeIsIsClosed) {
  WirePeer named, nameless, silent;
  ASSERT_TRUE(named.Join(port));
  named.Send("USER ＡＡ 0");
  ASSERT_TRUE(nameless.Join(port));
  // A SAY without a USER is enough introduction to stay.
  nameless.Send("SAY よろしく 0");   // a copy without a name greets without a name
  const std::int64_t joined = HP().NowMs();
  ASSERT_TRUE(silent.Join(port));
  ASSERT_TRUE(silent.WaitGone());
  // The silent peer is closed no sooner than kIntroductionMs after joining and within one second
  // after it.
  EXPECT_GE(HP().NowMs() - joined, kIntroductionMs);
  EXPECT_LE(HP().NowMs() - joined, kIntroductionMs + 1000);
  ASSERT_TRUE(named.WaitFor("DELT 3"));
  ASSERT_TRUE(nameless.WaitFor("DELT 3"));
  EXPECT_FALSE(named.closed);
  EXPECT_FALSE(nameless.closed);
  EXPECT_EQ(server->OccupiedCount(), 2);
  // Only the peer that sent neither line was dropped.
  EXPECT_EQ(server->TheRoom().DroppedUnintroduced(), 1u);
}

// The bound of a barrier, on the virtual clock: the time a line arrives is the time
// the server sent it.
class BarrierBoundTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    // Loopback lines arrive within a millisecond; the clock may run on sooner.
    HP().SetSocketGraceMs(2);
    peers = std::vector<WirePeer>(3);
    JoinAll(peers);
    for (std::size_t i = 0; i < peers.size(); ++i) {
      // Each peer records its slot (i + 1), the virtual time and the line, in arrival order across
      // all peers.
      peers[i].onLine = [this, i](const std::string& line) { heard.push_back({static_cast<int>(i) + 1, HP().NowMs(), line}); };
    }
  }
  struct Heard {
    int slot;
    std::int64_t at;
    std::string line;
  };
  // When slot first heard line (-1: never).
  std::int64_t HeardAt(int slot, const std::string& line) const {
    // This returns the first match only; a later repeat of the same line is not found.
    for (const auto& h : heard)
      if (h.slot == slot && h.line == line) return h.at;
    return -1;
  }
  // Its place among everything heard.
  std::ptrdiff_t HeardIndex(int slot, const std::string& line) const {
    for (std::size_t i = 0; i < heard.size(); ++i)
      if (heard[i].slot == slot && heard[i].line == line) return static_cast<std::ptrdiff_t>(i);
    // Comparing two of these indexes shows which line came first across all peers.
    return -1;
  }
  // Lets the virtual clock run on to start + ms, with every event on the way.
  static void RunTo(std::int64_t start, std::int64_t ms) {
    while (HP().NowMs() < start + ms) HP().WaitForEvents(static_cast<int>(std::min<std::int64_t>(500, start + ms - HP().NowMs())));
  }
  // Gives every line the slot heard that starts with prefix, in arrival order.
  std::vector<std::string> HeardBy(int slot, const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& h : heard)
      if (h.slot == slot && h.line.rfind(prefix, 0) == 0) out.push_back(h.line);
    return out;
  }
  std::vector<WirePeer> peers;
  std::vector<Heard> heard;
};

TEST_F(BarrierBoundTest, AMissingPlayerIsToldAboutAndDroppedThirtySecondsAfterTheFirstArrived) {
  const std::int64_t start = HP().NowMs();
  peers[0].Send("COM 準備待ち");
  peers[1].Send("COM 準備待ち");
  ASSERT_TRUE(peers[0].WaitFor("WAIT 準備待ち 29 3"));
  // The format is the phase, the seconds left, then the missing slots. Slot 3, which is missing,
  // is told as well.
  ASSERT_TRUE(peers[2].WaitFor("WAIT 準備待ち 29 3"));   // the missing player sees his own count
  EXPECT_LE(HeardAt(1, "WAIT 準備待ち 29 3") - start, kWaitEveryMs + 100);
  ASSERT_TRUE(peers[2].WaitGone());
  ASSERT_TRUE(peers[0].WaitFor("OK 準備待ち"));
  ASSERT_TRUE(peers[1].WaitFor("OK 準備待ち"));
  const std::int64_t dropped = HeardAt(1, "DELT 3");
  // Slot 3 is dropped no sooner than kBarrierBoundMs after slots 1 and 2 arrived, and no more than
  // one second later.
  EXPECT_GE(dropped - start, kBarrierBoundMs);
  EXPECT_LE(dropped - start, kBarrierBoundMs + 1000);
  EXPECT_LT(HeardIndex(1, "DELT 3"), HeardIndex(1, "OK 準備待ち"));   // announced as a departure first
  // Across the whole 30 s wait the missing set never changed, and slot 1 heard one WAIT only.
  EXPECT_EQ(HeardBy(1, "WAIT"), Strings{"WAIT 準備待ち 29 3"});
  EXPECT_EQ(server->TheRoom().DroppedAtBarrier(), 1u);
}

TEST_F(BarrierBoundTest, TheThrowerAimingIsTimedAndASlowButAliveCopyIsNeverDropped) {
  for (auto& p : peers) p.Send("COM 準備待ち");
  for (auto& p : peers) ASSERT_TRUE(p.WaitFor("OK 準備待ち"));
  // A resend that crossed the OK opens no new wait.
  peers[2].Send("COM 準備待ち");
  const std::int64_t start = HP().NowMs();
  // Slot 2 is first at the 投球情報 barrier, so the wait counts from here.
  peers[1].Send("COM 投球情報");
  // Slot 3 stalls for 1.5 s; the thrower (slot 1) aims for 25 s.
  RunTo(start, 1500);
  peers[2].Send("COM 投球情報");
  // At 25 s the wait is still under kBarrierBoundMs, so the thrower is not dropped while aiming.
  RunTo(start, 25000);
  peers[0].Send("BALL 4354004413000071");
  peers[0].Send("COM 投球情報");
  for (auto& p : peers) ASSERT_TRUE(p.WaitFor("OK 投球情報"));
  // Told once a second at most: slots 1 and 3 at first, then slot 1 alone.
  EXPECT_EQ(HeardBy(1, "WAIT"), (Strings{"WAIT 投球情報 29 1 3", "WAIT 投球情報 28 1"}));
  EXPECT_GE(HeardAt(1, "WAIT 投球情報 28 1") - HeardAt(1, "WAIT 投球情報 29 1 3"), kWaitEveryMs);
  // Long after, with nobody at a barrier, nobody is dropped.
  RunTo(start, 90000);
  // Time at no barrier is not counted: 90 s pass and all three stay connected.
  for (auto& p : peers) EXPECT_FALSE(p.closed);
  EXPECT_EQ(server->OccupiedCount(), 3);
}

TEST_F(BarrierBoundTest, TwoSilentPlayersAreBothDroppedAndTheFirstPlaysOnAlone) {
  const std::int64_t start = HP().NowMs();
  peers[0].Send("COM 準備待ち");
  ASSERT_TRUE(peers[0].WaitFor("WAIT 準備待ち 29 2 3"));
  ASSERT_TRUE(peers[0].WaitFor("OK 準備待ち"));
  // Both absent slots are dropped in the same bound, so the barrier passes within kBarrierBoundMs
  // plus two seconds.
  EXPECT_LE(HP().NowMs() - start, kBarrierBoundMs + 2000);
  EXPECT_EQ(HeardBy(1, "DELT"), (Strings{"DELT 2", "DELT 3"}));
  EXPECT_EQ(server->OccupiedCount(), 1);
  // Alone, his barriers pass at once.
  peers[0].Send("COM 投球情報");
  // With only slot 1 occupied, its own COM completes the barrier.
  ASSERT_TRUE(peers[0].WaitFor("OK 投球情報"));
}

// ---- The host's server window ------------------------------------------------------------

class ServerWindowTest : public NetTest {};

TEST_F(ServerWindowTest, OpensListeningWithTheHostsAddressAndHint) {
  struct Case {
    const char* ip;
    const char* hint;
  } cases[] = {{"192.168.1.20", "ＬＡＮ対戦受付中"}, {"10.0.0.5", "インターネット対戦受付中"}};
  for (const auto& c : cases) {
    HP().SetLocalIp(c.ip);
    HP().SetLocalHostName("bowler");
    OpenServerWindow();
    plat::HeadlessServerWindow* w = HP().OpenServerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Shown());
    EXPECT_EQ(w->Caption(), "Server - 0 Clients");
    EXPECT_EQ(w->IpText(), c.ip);
    EXPECT_EQ(w->NameText(), "bowler");
    EXPECT_EQ(w->Hint(), c.hint);
    EXPECT_EQ(w->Status(), "ポート " + std::to_string(net::ServerListenPort()) + " で接続待機中");
    EXPECT_TRUE(HP().Boxes().empty());

    HP().SetLocalIp("127.0.0.1");
    // The copy button reads the host's address again, so the newer value goes to the clipboard and
    // into the window.
    w->onCopyClicked();
    EXPECT_EQ(HP().Clipboard(), "127.0.0.1");
    EXPECT_EQ(w->IpText(), "127.0.0.1");
    CloseServerWindow();
    // After the window closes, no server is left open.
    EXPECT_EQ(net::OpenServer(), nullptr);
  }
}

TEST_F(ServerWindowTest, PortInUseIsReportedAndNothingIsAccepted) {
  auto squatter = HP().NewListener();
  ASSERT_TRUE(squatter->Listen(0));
  // The game port is set to one that is already taken, so the window's listen must fail.
  net::SetGamePort(squatter->LocalPort());
  OpenServerWindow();
  plat::HeadlessServerWindow* w = HP().OpenServerWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(HP().Boxes().size(), 1u);
  // One warning box names the port and uses the window caption as its title.
  EXPECT_EQ(HP().Boxes()[0].text, "TCPポート「" + std::to_string(squatter->LocalPort()) + "」は他のアプリケーションで使用されています");
  EXPECT_EQ(HP().Boxes()[0].title, "Server - 0 Clients");
  EXPECT_EQ(HP().Boxes()[0].icon, plat::MsgIcon::Warning);
  EXPECT_EQ(w->Status(), "接続待機開始していません");
}

TEST_F(ServerWindowTest, PlayersJoinOnlyWhileTheHostIsOnALobbyScreen) {
  // While a game is running, a newcomer gets REFUSE STARTED and is closed.
  Flow.ScreenState = Screen::Playing;   // a game is running
  OpenServerWindow();
  const int port = net::ServerListenPort();
  WirePeer late;
  late.Connect(port);
  ASSERT_TRUE(late.WaitGone());
  EXPECT_EQ(late.lines, std::vector<std::string>{"REFUSE STARTED"});

  Flow.ScreenState = Screen::HostLobby;
  WirePeer guest;
  ASSERT_TRUE(guest.Join(port));
  plat::HeadlessServerWindow* w = HP().OpenServerWindow();
  EXPECT_EQ(w->Caption(), "Server - 1 Clients");
  EXPECT_EQ(w->Cell(1, net::L_NO), "1");
  // Before USER, the new row's L_TMP cell shows "(NO)".
  EXPECT_EQ(w->Cell(1, net::L_TMP), "(NO)");

  // Closing the window drops everybody without a word.
  std::size_t mark = guest.lines.size();
  CloseServerWindow();
  ASSERT_TRUE(guest.WaitGone());
  // The guest gets no line at all before the close.
  EXPECT_EQ(guest.lines.size(), mark);
}

TEST_F(ServerWindowTest, HostsOwnClientResubmitsItsPhaseWhenAPlayerLeaves) {
  Flow.ScreenState = Screen::HostLobby;
  OpenServerWindow();
  const int port = net::ServerListenPort();
  // The host's own client connects first and so takes slot 1.
  net::ConnectClient("127.0.0.1", port);    // the host's own game: slot 1
  ASSERT_TRUE(RunUntil([] { return Flow.OwnSlot == 1 && net::ClientConnected(); }));
  WirePeer two, three;
  ASSERT_TRUE(two.Join(port));
  ASSERT_TRUE(three.Join(port));
  Flow.ScreenState = Screen::Playing;
  // The host's game sends its phase as a whole wire line, CR LF included.
  SendLine("COM 準備待ち\r\n");
  three.Send("COM 準備待ち");
  net::HostServer* server = net::OpenServer();
  ASSERT_TRUE(RunUntil([&] { return server->Cell(3, net::L_TMP) == "準備待ち" && server->Cell(1, net::L_TMP) == "準備待ち"; }));
  std::size_t mark = three.lines.size();
  two.conn->Close();
  // Slot 2's departure completes the barrier that slots 1 and 3 were waiting at, and the DELT
  // comes before the OK.
  ASSERT_TRUE(three.WaitFor("OK 準備待ち"));
  EXPECT_EQ(three.From(mark)[0], "DELT 2");
  // The host's client records the phase once its OK comes back through its own connection.
  ASSERT_TRUE(RunUntil([] { return Net.AgreedPhase == "準備待ち"; }));
  EXPECT_EQ(HP().OpenServerWindow()->Caption(), "Server - 2 Clients");
}

// Two players who never reach the first barrier hold the host no longer than the bound:
// both are dropped as if they had left, and the host's game goes on alone.
TEST_F(ServerWindowTest, TwoSilentPlayersHoldTheHostsBarrierNoLongerThanTheBound) {
  Flow.ScreenState = Screen::HostLobby;
  User.PlayerName = "ＨＯＳＴ";
  OpenServerWindow();
  const int port = net::ServerListenPort();
  net::ConnectClient("127.0.0.1", port);
  ASSERT_TRUE(RunUntil([] { return Flow.OwnSlot == 1 && net::ClientConnected(); }));
  WirePeer two, three;
  ASSERT_TRUE(two.Join(port));
  two.Send("USER ＴＷＯ 1");
  two.Send("SAY ＴＷＯ よろしく 1");
  ASSERT_TRUE(three.Join(port));
  three.Send("USER ＴＨＲＥＥ 2");
  three.Send("SAY ＴＨＲＥＥ よろしく 2");
  ASSERT_TRUE(RunUntil([] { return Seats.SeatActive[1] == SeatKind::Remote && Seats.SeatActive[2] == SeatKind::Remote; }));
  HP().SetSocketGraceMs(2);
  Flow.ScreenState = Screen::Playing;
  const std::int64_t start = HP().NowMs();
  // AwaitPhase runs until the barrier passes. That takes at least kBarrierBoundMs, and no more
  // than two seconds beyond it, because both other players never send the phase.
  AwaitPhase(kPhaseReady);
  EXPECT_EQ(Net.AgreedPhase, kPhaseReady);
  EXPECT_LE(HP().NowMs() - start, kBarrierBoundMs + 2000);
  EXPECT_GE(HP().NowMs() - start, kBarrierBoundMs);
  EXPECT_TRUE(two.WaitGone());
  EXPECT_TRUE(three.WaitGone());
  // Both dropped players' seats are emptied, and the host stays connected as the only client.
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Empty);
  EXPECT_EQ(Seats.SeatActive[2], SeatKind::Empty);
  EXPECT_TRUE(net::ClientConnected());
  EXPECT_EQ(HP().OpenServerWindow()->Caption(), "Server - 1 Clients");
}

TEST_F(ServerWindowTest, DepartureLetsTheHostGreetTheNextPlayerInThatSlot) {
  Flow.ScreenState = Screen::HostLobby;
  // Greeted index 1 is the seat of slot 2, as SeatActive[1] is for the second player in the test
  // above. Slot 2's departure must clear its greeted mark, so the next player seated there is
  // greeted again.
  Net.Greeted[1] = 1;
  OpenServerWindow();
  const int port = net::ServerListenPort();
  WirePeer one, two;
  ASSERT_TRUE(one.Join(port));
  ASSERT_TRUE(two.Join(port));
  two.conn->Close();
  ASSERT_TRUE(RunUntil([] { return Net.Greeted[1] == 0; }));
}

}  // namespace
