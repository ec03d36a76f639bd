// The relay daemon against hostile peers, with rooms and over WebSocket: junk, endless
// lines, a player who never reads, a flood of lines, ten thousand connections in a row.
// Each time the attacker's own connection is what ends, and an honest room plays on.
#include <signal.h>

#include <random>
#include <string>
#include <vector>

#include "FaultFixture.h"
#include "net/Protocol.h"
#include "net/WebSocket.h"
#include "support/LivePlayer.h"

namespace {

class RelayAttackTest : public FaultTest {
 protected:
  // An honest room of two players, seated and introduced.
  void SeatHonest(const std::string& code) {
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(honest[i].Enter(relay.Port(), code));
      honest[i].Send("USER ＨＯＮＥＳＴ" + std::to_string(i) + " " + std::to_string(i));
      ASSERT_FALSE(honest[i].WaitPrefix("NEW ").empty());
    }
  }
  // The honest room still passes a barrier and hears its own chat.
  ::testing::AssertionResult HonestRoomPlays(std::string tag) {
    for (char& c : tag)
      if (c == ' ') c = '_';   // one token
    std::size_t mark[2] = {honest[0].lines.size(), honest[1].lines.size()};
    honest[0].Send("SAY ＨＯＮＥＳＴ0 " + tag + " 0");
    for (auto& p : honest) p.Send("COM 準備待ち");
    for (int i = 0; i < 2; ++i) {
      if (honest[i].WaitPrefix("OK 準備待ち", mark[i], 10000).empty())
        return ::testing::AssertionFailure() << "player " << i << " got no OK after " << tag;
      if (!honest[i].WaitLine("SAY1 ＨＯＮＥＳＴ0 " + tag + " 0"))
        return ::testing::AssertionFailure() << "player " << i << " lost the chat after " << tag;
    }
    for (auto& p : honest) p.Send("COM 投球情報");
    for (int i = 0; i < 2; ++i)
      if (honest[i].WaitPrefix("OK 投球情報", mark[i], 10000).empty())
        return ::testing::AssertionFailure() << "player " << i << " got no second OK after " << tag;
    if (honest[0].gone || honest[1].gone) return ::testing::AssertionFailure() << "an honest player was closed";
    return ::testing::AssertionSuccess();
  }
  // A WebSocket opened by hand; false when the relay does not answer the upgrade.
  static bool OpenWeb(LivePlayer& p, int port) {
    if (!p.Connect(port)) return false;
    p.SendRaw(
        "GET /play HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    return p.WaitFor([&] { return p.raw.find("\r\n\r\n") != std::string::npos; }) &&
           p.raw.rfind("HTTP/1.1 101", 0) == 0;
  }
  static std::string Frame(const std::string& payload, int opcode = net::ws::kBinary) {
    std::string f = net::ws::EncodeFrame(static_cast<net::ws::Opcode>(opcode), payload);
    // A browser masks: set the bit and put a zero mask after the length.
    const std::size_t lengthBytes = payload.size() < 126 ? 0 : payload.size() <= 0xFFFF ? 2 : 8;
    f[1] = static_cast<char>(f[1] | 0x80);
    f.insert(2 + lengthBytes, std::string(4, '\0'));
    return f;
  }

  Relayd relay;
  LivePlayer honest[2];
};

TEST_F(RelayAttackTest, JunkAndEndlessLinesCloseOnlyTheirSender) {
  if (!relay.Start()) GTEST_SKIP() << Relayd::Path() << " is not built";
  SeatHonest("HQN3");
  std::mt19937 rng(12);
  auto junk = [&rng](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  };
  const std::string mib(1 << 20, 'x');
  // Junk that happens to form lines is lines like any other (relayed, or dropped when
  // a server's); what cannot be a line or a frame ends the connection at once; a
  // connection that never says who it is ends when its time to do so has passed.
  enum Fate { Stays, ClosedAtOnce, ClosedUnintroduced };
  struct Attack {
    const char* what;
    bool web;
    std::string bytes;
    Fate fate;
  } attacks[] = {
      {"junk before any line", false, junk(3000), ClosedUnintroduced},
      {"junk after a room", false, "ROOM J4NK\r\n" + junk(3000), ClosedUnintroduced},
      {"junk lines from a player", false, "USER Ｊ 0\r\n" + junk(500) + "\r\n\xff\xfe\r\n\0\0\r\n", Stays},
      {"a 1 MiB first line", false, mib, ClosedAtOnce},
      {"a 1 MiB line in a room", false, "ROOM J4NK\r\nUSER Ｊ 0\r\n" + mib + "\r\n", ClosedAtOnce},
      {"a 1 MiB request head", false, "GET /" + mib, ClosedAtOnce},
      {"junk frames", true, junk(3000), ClosedAtOnce},
      {"a 1 MiB line in frames", true, Frame("ROOM J4NK\r\nUSER Ｗ 0\r\n") + Frame(mib), ClosedAtOnce},
      {"a frame announcing 2^62 bytes", true, std::string("\x82\xff\x40\0\0\0\0\0\0\0\0\0\0\0", 14) + "abc",
       ClosedUnintroduced},
      {"text frames", true, Frame("ROOM J4NK\r\n", net::ws::kText), ClosedAtOnce},
  };
  std::vector<std::pair<std::string, LivePlayer>> lingering;
  std::vector<LivePlayer> staying;
  for (const auto& a : attacks) {
    LivePlayer attacker;
    if (a.web) {
      ASSERT_TRUE(OpenWeb(attacker, relay.Port())) << a.what;
    } else {
      ASSERT_TRUE(attacker.Connect(relay.Port())) << a.what;
    }
    attacker.SendRaw(a.bytes);
    if (a.fate == ClosedAtOnce) {
      EXPECT_TRUE(attacker.WaitGone(5000)) << a.what << ": the attacker is still connected";
    }
    ASSERT_TRUE(HonestRoomPlays(a.what));
    if (a.fate == ClosedUnintroduced) lingering.emplace_back(a.what, std::move(attacker));
    if (a.fate == Stays) staying.push_back(std::move(attacker));
  }
  for (auto& [what, a] : lingering) EXPECT_TRUE(a.WaitGone(kIntroductionMs + 5000)) << what;
  for (auto& a : staying) EXPECT_TRUE(a.Poll());
}

// A player who never reads while the relay answers him (HELP for his slot after a
// 4000-byte name: 8 KB back for 8 bytes in) is closed once too much waits for him.
TEST_F(RelayAttackTest, APlayerWhoNeverReadsIsClosed) {
  if (!relay.Start({"--line-rate", "100000"})) GTEST_SKIP() << Relayd::Path() << " is not built";
  SeatHonest("HQN3");
  for (bool web : {false, true}) {
    LivePlayer holder;
    if (web) {
      ASSERT_TRUE(OpenWeb(holder, relay.Port()));
    } else {
      ASSERT_TRUE(holder.Connect(relay.Port()));
    }
    std::string intro = "ROOM HQN3\r\nUSER " + std::string(4000, 'n') + " 1\r\n";
    std::string helps;
    for (int i = 0; i < 2000; ++i) helps += "HELP 3\r\n";
    holder.SendRaw(web ? Frame(intro) : intro);
    bool closed = false;
    for (int round = 0; round < 200 && !closed; ++round) {
      holder.SendRaw(web ? Frame(helps) : helps);   // never read
      ASSERT_TRUE(HonestRoomPlays("round" + std::to_string(round)));
      closed = honest[0].Has("DELT 3");
    }
    EXPECT_TRUE(closed) << (web ? "web" : "tcp");
    honest[0].lines.clear();
    honest[1].lines.clear();
  }
}

// A player who floods his room with chat is slowed to the line rate, loses nothing,
// and a room next door plays on meanwhile.
TEST_F(RelayAttackTest, AFloodIsSlowedForItsSenderAlone) {
  if (!relay.Start({"--line-rate", "400"})) GTEST_SKIP() << Relayd::Path() << " is not built";
  SeatHonest("HQN3");
  LivePlayer flooder, listener;
  ASSERT_TRUE(flooder.Enter(relay.Port(), "FLQQ"));
  flooder.Send("USER ＦＬＯＯＤ 0");
  ASSERT_TRUE(listener.Enter(relay.Port(), "FLQQ"));
  listener.Send("USER ＬＩＳＴＥＮ 1");
  ASSERT_FALSE(listener.WaitPrefix("NEW ").empty());
  constexpr int kLines = 3000;
  std::string burst;
  for (int i = 0; i < kLines; ++i) burst += net::EncodeText("SAY ＦＬＯＯＤ ｆ" + std::to_string(i) + " 0") + "\r\n";
  flooder.SendRaw(burst);
  int round = 0;
  auto heard = [&] {
    int n = 0;
    for (const auto& l : listener.lines) n += l.rfind("SAY1 ＦＬＯＯＤ ｆ", 0) == 0 ? 1 : 0;
    return n;
  };
  while (heard() < kLines && round < 400) {
    ASSERT_TRUE(HonestRoomPlays("flood" + std::to_string(round++)));
    listener.Poll(10);
    flooder.Poll(0);
  }
  ASSERT_TRUE(listener.WaitFor([&] { return heard() >= kLines; }, 30000));
  EXPECT_GT(round, 2) << "the flood went through at once: no rate";
  int next = 0;
  for (const auto& l : listener.lines) {
    if (l.rfind("SAY1 ＦＬＯＯＤ ｆ", 0) != 0) continue;
    ASSERT_EQ(l, "SAY1 ＦＬＯＯＤ ｆ" + std::to_string(next) + " 0");
    ++next;
  }
  EXPECT_FALSE(flooder.gone);
}

// Ten thousand connections in a row, plain and web, some saying something first: the
// relay answers every one and afterwards holds only the honest room.
TEST_F(RelayAttackTest, TenThousandConnectionsLeaveNothingBehind) {
  if (!relay.Start({"--status-port", "0"})) GTEST_SKIP() << Relayd::Path() << " is not built";
  SeatHonest("HQN3");
  for (int i = 0; i < 10000; ++i) {
    LivePlayer p;
    ASSERT_TRUE(p.Connect(relay.Port())) << "attempt " << i;
    switch (i % 4) {
      case 0:
        break;   // connect and leave
      case 1:
        p.SendRaw("USER Ｘ 0\r\n");
        break;
      case 2:
        p.SendRaw("ROOM CN" + std::string(1, "ABCDEFGH"[i / 4 % 8]) + "2\r\n");
        break;
      case 3:
        p.SendRaw("GET /play HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        break;
    }
  }
  ASSERT_TRUE(HonestRoomPlays("after the connections"));
  // The relay's own figures: nothing is left of the ten thousand.
  int statusPort = 0;
  for (const auto& l : relay.Log())
    if (l.rfind("status on port ", 0) == 0) statusPort = std::stoi(l.substr(15));
  ASSERT_NE(statusPort, 0);
  std::string figures;
  for (int attempt = 0; attempt < 50; ++attempt) {
    LivePlayer scraper;
    ASSERT_TRUE(scraper.Connect(statusPort));
    scraper.SendRaw("GET / HTTP/1.1\r\n\r\n");
    scraper.WaitGone();
    figures = scraper.raw;
    if (figures.find("\ntarvelo_connections 3\n") != std::string::npos) break;
    scraper.Poll(100);
  }
  EXPECT_NE(figures.find("\ntarvelo_connections 3\n"), std::string::npos) << figures;   // the scraper is one
  EXPECT_NE(figures.find("\ntarvelo_rooms 1\n"), std::string::npos) << figures;
  EXPECT_EQ(relay.Stop(SIGTERM), 0);
}

}  // namespace
