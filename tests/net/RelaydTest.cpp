// The relay daemon as its own process: rooms named by a code, public rooms for copies
// that name none, whole matches side by side, web copies over a WebSocket, the web
// folder, the status port, its limits, and a clean end on a signal.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class RelaydTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (!fs::exists(RelaydProcess::Path())) GTEST_SKIP() << "relayd is not built";
  }
  // Joins a player to a room (no code: a public one) and has him say who he is.
  static bool Seat(LivePlayer& p, int port, const std::string& code, const std::string& name, int character) {
    if (!p.Enter(port, code)) return false;
    p.Send("USER " + name + " " + std::to_string(character));
    p.Send("SAY " + name + " よろしく " + std::to_string(character));
    return !p.WaitPrefix("NEW ").empty();
  }
  static std::string CodeOf(LivePlayer& p) {
    const std::string line = p.WaitPrefix("ROOM ");
    return line.empty() ? std::string() : line.substr(5);
  }
};

// One ball as the copies of a match play it on the wire: every player reaches
// "準備待ち", the thrower sends his BALL, every player reaches "投球情報". Each must
// get both OK lines and exactly the thrower's BALL between them.
::testing::AssertionResult PlayBall(std::vector<LivePlayer*> room, std::size_t thrower, int ball) {
  net::ThrowValues v;
  v.ballX = 350 + ball % 150;
  v.ballY = 400;
  v.aimX = 300 + ball % 200;
  v.aimY = 300;
  v.hook = (ball % 7) - 3;
  const std::string ballLine = net::BallLine(net::EncodeBall(v));
  std::vector<std::size_t> mark;
  for (auto* p : room) mark.push_back(p->lines.size());
  for (auto* p : room) p->Send(std::string("COM ") + kPhaseReady);
  for (std::size_t i = 0; i < room.size(); ++i)
    if (room[i]->WaitPrefix(std::string("OK ") + kPhaseReady, mark[i]).empty())
      return ::testing::AssertionFailure() << "ball " << ball << ": no OK 準備待ち for player " << i;
  room[thrower]->Send(ballLine);
  for (auto* p : room) p->Send(std::string("COM ") + kPhaseThrow);
  for (std::size_t i = 0; i < room.size(); ++i) {
    LivePlayer* p = room[i];
    if (p->WaitPrefix(std::string("OK ") + kPhaseThrow, mark[i]).empty())
      return ::testing::AssertionFailure() << "ball " << ball << ": no OK 投球情報 for player " << i;
    int balls = 0;
    for (std::size_t k = mark[i]; k < p->lines.size(); ++k) {
      if (p->lines[k].rfind("BALL ", 0) != 0) continue;
      ++balls;
      if (p->lines[k] != ballLine) return ::testing::AssertionFailure() << "a foreign ball: " << p->lines[k];
    }
    if (balls != 1) return ::testing::AssertionFailure() << "ball " << ball << ": " << balls << " BALL lines";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RelaydTest, ServesRoomsLogsTheTableAndStopsOnSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    RelaydProcess relay;
    ASSERT_TRUE(relay.Listen());
    ASSERT_GT(relay.port, 0);

    // Three players name the same room, one of them in small letters.
    LivePlayer a, b, c, full;
    ASSERT_TRUE(a.Enter(relay.port, "K7QZ"));
    ASSERT_TRUE(b.Enter(relay.port, "k7qz"));
    ASSERT_TRUE(c.Enter(relay.port, "K7QZ"));
    for (auto* p : {&a, &b, &c}) ASSERT_FALSE(p->WaitPrefix("MEMB ").empty());
    EXPECT_EQ(a.lines[0], "NEW 1");
    EXPECT_EQ(a.lines[1], "ROOM K7QZ");
    EXPECT_EQ(b.lines[0], "NEW 2");
    EXPECT_EQ(b.lines[1], "ROOM K7QZ");
    EXPECT_EQ(c.lines[0], "NEW 3");
    EXPECT_EQ(c.lines[2], "MEMB 1   (NO)");
    ASSERT_TRUE(full.Enter(relay.port, "K7QZ"));
    ASSERT_TRUE(full.WaitGone());
    EXPECT_EQ(full.lines, Strings{"REFUSE FULL"});

    b.Send("USER ワカ 1");
    ASSERT_TRUE(relay.WaitLog("room K7QZ slot 2: NO=2 NAME=ワカ PORT="));
    ASSERT_TRUE(relay.WaitLog("room K7QZ: Server - 3 Clients"));
    a.Close();
    ASSERT_TRUE(b.WaitLine("DELT 1"));
    ASSERT_TRUE(relay.WaitLog("room K7QZ slot 1: free"));

    EXPECT_EQ(relay.Stop(sig), 0);
    EXPECT_EQ(relay.log.back(), "stopped");
    EXPECT_TRUE(b.WaitGone());
    EXPECT_TRUE(c.WaitGone());
  }
}

TEST_F(RelaydTest, TakenPortAndBadArgumentsEndWithAnError) {
  auto squatter = HP().NewListener();
  ASSERT_TRUE(squatter->Listen(0));
  RelaydProcess taken;
  ASSERT_TRUE(taken.Start({"--port", std::to_string(squatter->LocalPort())}));
  EXPECT_EQ(taken.Wait(), 1);
  EXPECT_TRUE(taken.log.empty());

  for (const Strings& args : {Strings{"--port", "seven"}, Strings{"--max-rooms", "0"}, Strings{"--line-rate"},
                              Strings{"--barrier-seconds", "-1"}, Strings{"--rooms"}}) {
    RelaydProcess bad;
    ASSERT_TRUE(bad.Start(args));
    EXPECT_EQ(bad.Wait(), 2) << args[0];
  }
  RelaydProcess noFolder;
  ASSERT_TRUE(noFolder.Start({"--port", "0", "--web-root", "/nonexistent/web"}));
  EXPECT_EQ(noFolder.Wait(), 1);
}

// Two rooms play whole matches side by side; neither hears a line of the other.
TEST_F(RelaydTest, TwoRoomsPlayWholeMatchesSideBySide) {
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen());
  std::vector<LivePlayer> k(3), d(2);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Seat(k[i], relay.port, "K7QZ", "Ｋ" + std::to_string(i), i));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Seat(d[i], relay.port, "D4XY", "Ｄ" + std::to_string(i), i));
  std::vector<LivePlayer*> roomK{&k[0], &k[1], &k[2]}, roomD{&d[0], &d[1]};
  for (auto* p : roomK) ASSERT_TRUE(p->WaitLine("SAY3 Ｋ2 よろしく 2"));
  for (auto* p : roomD) ASSERT_TRUE(p->WaitLine("SAY2 Ｄ1 よろしく 1"));

  // Slot 1 of each room starts its match.
  k[0].Send("START");
  d[0].Send("START");
  for (auto* p : {&k[1], &k[2], &d[1]}) ASSERT_TRUE(p->WaitLine("START"));
  // Ten frames, two balls for every seat.
  for (int ball = 0; ball < 60; ++ball) {
    ASSERT_TRUE(PlayBall(roomK, static_cast<std::size_t>(ball / 2 % 3), ball));
    if (ball < 40) {
      ASSERT_TRUE(PlayBall(roomD, static_cast<std::size_t>(ball / 2 % 2), 1000 + ball));
    }
  }
  for (auto* p : roomK) {
    EXPECT_EQ(p->lines[1], "ROOM K7QZ");
    for (const auto& l : p->lines) EXPECT_EQ(l.find("Ｄ"), std::string::npos) << l;
  }
  for (auto* p : roomD)
    for (const auto& l : p->lines) EXPECT_EQ(l.find("Ｋ"), std::string::npos) << l;
}

// Copies that name no room meet in public rooms: six make two matches, the seventh
// opens a third; a room whose match has started takes nobody, a malformed code is
// refused, and a room is forgotten when its last player leaves.
TEST_F(RelaydTest, CopiesWithoutACodeMeetInPublicRooms) {
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen());
  std::vector<LivePlayer> p(7);
  std::vector<std::string> codes;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(Seat(p[i], relay.port, "", "Ｐ" + std::to_string(i), i % 15));
    codes.push_back(CodeOf(p[i]));
    EXPECT_EQ(p[i].lines[0], "NEW " + std::to_string(i % 3 + 1)) << i;
  }
  EXPECT_EQ(codes[0], codes[1]);
  EXPECT_EQ(codes[0], codes[2]);
  EXPECT_EQ(codes[3], codes[4]);
  EXPECT_EQ(codes[3], codes[5]);
  std::set<std::string> distinct(codes.begin(), codes.end());
  EXPECT_EQ(distinct.size(), 3u);
  for (const auto& c : codes) {
    std::string normal;
    EXPECT_TRUE(net::NormalRoomCode(c, normal) && normal == c) << c;
  }
  // A public room can be joined by its code too, as a friend who was told it.
  LivePlayer friendOfSeven;
  ASSERT_TRUE(Seat(friendOfSeven, relay.port, codes[6], "ＦＲ", 3));
  EXPECT_EQ(friendOfSeven.lines[0], "NEW 2");

  // The first match starts and plays: a newcomer is not seated in it.
  p[0].Send("START");
  ASSERT_TRUE(PlayBall({&p[0], &p[1], &p[2]}, 0, 1));
  p[1].Close();
  ASSERT_TRUE(p[0].WaitLine("DELT 2"));
  LivePlayer late;
  ASSERT_TRUE(late.Enter(relay.port, codes[0]));
  ASSERT_TRUE(late.WaitGone());
  EXPECT_EQ(late.lines, Strings{"REFUSE STARTED"});
  // Nor is a copy without a code: it gets a public room of its own.
  LivePlayer eighth;
  ASSERT_TRUE(Seat(eighth, relay.port, "", "Ｐ8", 1));
  EXPECT_NE(CodeOf(eighth), codes[0]);

  for (const char* bad : {"IO01", "ABC", "ABCDE", "AB-D", ""}) {
    LivePlayer q;
    ASSERT_TRUE(q.Connect(relay.port));
    q.Send(std::string("ROOM ") + bad);
    ASSERT_TRUE(q.WaitGone()) << bad;
    EXPECT_EQ(q.lines, Strings{"REFUSE BADROOM"}) << bad;
  }
  // The last one out closes the room.
  for (int i : {3, 4, 5}) p[i].Close();
  ASSERT_TRUE(relay.WaitLog("room " + codes[3] + " closed"));
}

// The caps: a second room when one is allowed, a connection past the limit.
TEST_F(RelaydTest, CapsOnRoomsAndConnectionsAreToldAsBusy) {
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen({"--port", "0", "--max-rooms", "1", "--max-connections", "3"}));
  LivePlayer one, two, other, third, fourth;
  ASSERT_TRUE(Seat(one, relay.port, "BXN2", "Ａ", 0));
  ASSERT_TRUE(other.Enter(relay.port, "TWQ3"));
  ASSERT_TRUE(other.WaitGone());
  EXPECT_EQ(other.lines, Strings{"REFUSE BUSY"});
  ASSERT_TRUE(Seat(two, relay.port, "BXN2", "Ｂ", 1));
  ASSERT_TRUE(Seat(third, relay.port, "BXN2", "Ｃ", 2));
  ASSERT_TRUE(fourth.Connect(relay.port));
  ASSERT_TRUE(fourth.WaitGone());
  EXPECT_EQ(fourth.lines, Strings{"REFUSE BUSY"});
  EXPECT_FALSE(one.gone);
}

// A web copy joins a room over a WebSocket and hears exactly what the others hear.
TEST_F(RelaydTest, AWebCopySharesARoomWithDesktopCopies) {
  if (std::system("python3 -c 'import hashlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen());
  LivePlayer one, two;
  ASSERT_TRUE(Seat(one, relay.port, "W3B2", "ＯＮＥ", 0));
  ASSERT_TRUE(Seat(two, relay.port, "W3B2", "ＴＷＯ", 1));

  // The web copy: commands in through one pipe, what it hears out through another.
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t web = ::fork();
  ASSERT_GE(web, 0);
  if (web == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    const std::string script = std::string(TARVELO_SOURCE_DIR) + "/tests/net/ws_player.py";
    const std::string port = std::to_string(relay.port);
    ::execlp("python3", "python3", script.c_str(), port.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  FILE* cmd = ::fdopen(in[1], "w");
  FILE* heard = ::fdopen(out[0], "r");
  auto say = [cmd](const std::string& line) {
    std::fputs((line + "\n").c_str(), cmd);
    std::fflush(cmd);
  };
  Strings webLines;
  auto hear = [&](const std::string& until) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, heard)) {
      std::string l(buf);
      if (!l.empty() && l.back() == '\n') l.pop_back();
      if (l.rfind("LINE ", 0) == 0) webLines.push_back(l.substr(5));
      if (l == until || (l.rfind("LINE ", 0) == 0 && l.substr(5) == until)) return true;
      if (l == "GONE" || l.rfind("HANDSHAKE", 0) == 0) return false;
    }
    return false;
  };
  ASSERT_TRUE(hear("OPEN"));
  say("ROOM W3B2");
  say("USER ウェブ 2");
  say("SAY ウェブ よろしく 2");
  ASSERT_TRUE(hear("SAY3 ウェブ よろしく 2"));
  EXPECT_EQ(webLines[0], "NEW 3");
  EXPECT_EQ(webLines[1], "ROOM W3B2");
  ASSERT_TRUE(one.WaitLine("SAY3 ウェブ よろしく 2"));
  ASSERT_TRUE(two.WaitLine("SAY3 ウェブ よろしく 2"));

  // A ping is answered; then a ball of the match with the web copy as the thrower.
  say("PING hi");
  ASSERT_TRUE(hear("PONG hi"));
  const std::size_t markWeb = webLines.size(), markOne = one.lines.size(), markTwo = two.lines.size();
  one.Send("COM 準備待ち");
  two.Send("COM 準備待ち");
  say("COM 準備待ち");
  ASSERT_TRUE(hear("OK 準備待ち"));
  say("BALL 4354004413000071");
  say("COM 投球情報");
  one.Send("COM 投球情報");
  two.Send("COM 投球情報");
  ASSERT_TRUE(hear("OK 投球情報"));
  ASSERT_TRUE(one.WaitLine("OK 投球情報"));
  ASSERT_TRUE(two.WaitLine("OK 投球情報"));
  const Strings fromWeb(webLines.begin() + static_cast<long>(markWeb), webLines.end());
  const Strings fromOne(one.lines.begin() + static_cast<long>(markOne), one.lines.end());
  const Strings fromTwo(two.lines.begin() + static_cast<long>(markTwo), two.lines.end());
  EXPECT_EQ(fromWeb, (Strings{"OK 準備待ち", "BALL 4354004413000071", "OK 投球情報"}));
  EXPECT_EQ(fromOne, fromWeb);
  EXPECT_EQ(fromTwo, fromWeb);

  // The web copy closes: the others see it go.
  say("CLOSE");
  ASSERT_TRUE(hear("CLOSED 1000"));
  ASSERT_TRUE(one.WaitLine("DELT 3"));
  std::fclose(cmd);
  std::fclose(heard);
  int status = 0;
  ::waitpid(web, &status, 0);
}

// The web folder: its files with their types, "/" as index.html, nothing outside it.
TEST_F(RelaydTest, TheWebFolderIsServedSafely) {
  const fs::path root = fs::temp_directory_path() / ("tarvelo-web-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data");
  std::ofstream(root / "index.html") << "<!doctype html><title>Tarvelo</title>";
  std::ofstream(root / "game.wasm") << std::string(300000, 'w');   // larger than one write
  std::ofstream(root / "data" / "sheet.png") << "png";
  std::ofstream(root / ".secret") << "hidden";
  std::ofstream(root.parent_path() / ("tarvelo-outside-" + std::to_string(::getpid()))) << "outside";
  fs::create_symlink(root.parent_path() / ("tarvelo-outside-" + std::to_string(::getpid())), root / "link.html");

  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen({"--port", "0", "--web-root", root.string()}));
  auto fetch = [&](const std::string& request) {
    LivePlayer browser;
    EXPECT_TRUE(browser.Connect(relay.port));
    browser.SendRaw(request);
    browser.WaitGone(5000);
    return browser.raw;   // the whole answer, as bytes
  };
  struct Case {
    std::string request, status, type;
    std::size_t body;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "200", "text/html; charset=utf-8", 37},
      {"GET /game.wasm HTTP/1.1\r\n\r\n", "200", "application/wasm", 300000},
      {"HEAD /game.wasm HTTP/1.1\r\n\r\n", "200", "application/wasm", 0},
      {"GET /data/sheet.png?v=2 HTTP/1.1\r\n\r\n", "200", "image/png", 3},
      {"GET /../../etc/passwd HTTP/1.1\r\n\r\n", "404", "", 0},
      {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", "404", "", 0},
      {"GET /.secret HTTP/1.1\r\n\r\n", "404", "", 0},
      {"GET /link.html HTTP/1.1\r\n\r\n", "404", "", 0},
      {"GET /missing.js HTTP/1.1\r\n\r\n", "404", "", 0},
      {"GET /data HTTP/1.1\r\n\r\n", "404", "", 0},
      {"POST /index.html HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "405", "", 0},
      {"GET /play HTTP/1.1\r\n\r\n", "426", "", 0},
  };
  for (const auto& c : cases) {
    const std::string answer = fetch(c.request);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << c.request;
    const std::size_t head = answer.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos) << c.request;
    EXPECT_EQ(answer.size() - head - 4, c.body) << c.request;
    if (!c.type.empty()) {
      EXPECT_NE(answer.find("Content-Type: " + c.type + "\r\n"), std::string::npos) << c.request;
    }
    if (c.request.rfind("HEAD", 0) == 0) {
      EXPECT_NE(answer.find("Content-Length: 300000\r\n"), std::string::npos);
    }
  }
  relay.Stop(SIGTERM);
  fs::remove_all(root);
  fs::remove(root.parent_path() / ("tarvelo-outside-" + std::to_string(::getpid())));
}

// The status port answers any request with the relay's figures.
TEST_F(RelaydTest, TheStatusPortGivesTheFigures) {
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen({"--port", "0", "--status-port", "0"}));
  ASSERT_TRUE(relay.WaitLog("status on port "));
  const int statusPort = relay.LoggedNumber("status on port ");
  LivePlayer a, b, c, refused;
  ASSERT_TRUE(Seat(a, relay.port, "ST4T", "Ａ", 0));
  ASSERT_TRUE(Seat(b, relay.port, "ST4T", "Ｂ", 1));
  ASSERT_TRUE(Seat(c, relay.port, "", "Ｃ", 2));
  ASSERT_TRUE(refused.Enter(relay.port, "0000"));
  ASSERT_TRUE(refused.WaitGone());
  ASSERT_TRUE(b.WaitLine("SAY2 Ｂ よろしく 1"));
  LivePlayer scraper;
  ASSERT_TRUE(scraper.Connect(statusPort));
  scraper.SendRaw("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(scraper.WaitGone());
  const std::string& text = scraper.raw;
  EXPECT_EQ(text.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  for (const char* sample : {"\ntarvelo_rooms 2\n", "\ntarvelo_rooms_public 1\n", "\ntarvelo_players 3\n",
                             "\ntarvelo_connections_refused_total{reason=\"BADROOM\"} 1\n",
                             "\ntarvelo_connections_refused_total{reason=\"FULL\"} 0\n",
                             "# TYPE tarvelo_lines_relayed_total counter\n"}) {
    EXPECT_NE(text.find(sample), std::string::npos) << sample << "\n" << text;
  }
}

// A player who says nothing for the idle limit is closed as if he had left; one who
// talks stays.
TEST_F(RelaydTest, SilentPlayersAreClosedAfterTheIdleLimit) {
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen({"--port", "0", "--idle-seconds", "1"}));
  LivePlayer talker, silent;
  ASSERT_TRUE(Seat(talker, relay.port, "QUYT", "ＴＡＬＫ", 0));
  ASSERT_TRUE(Seat(silent, relay.port, "QUYT", "ＳＩＬＥＮＴ", 1));
  // The talker says something every 300 ms until the silent one is gone.
  for (int i = 0; i < 15 && !silent.gone; ++i) {
    talker.Send("SAY ＴＡＬＫ ｔ" + std::to_string(i) + " 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    talker.Poll(0);
    silent.Poll(0);
  }
  EXPECT_TRUE(silent.gone);
  EXPECT_TRUE(talker.WaitLine("DELT 2"));
  EXPECT_FALSE(talker.gone);
}

// A log that nobody reads never stops the relay: hundreds of joins are all answered.
TEST_F(RelaydTest, ALogNobodyReadsNeverStopsTheRelay) {
  RelaydProcess relay;
  ASSERT_TRUE(relay.Listen());   // from here on its log is not read
  for (int i = 0; i < 300; ++i) {
    LivePlayer p;
    ASSERT_TRUE(p.Enter(relay.port, "LG" + std::string(1, "ABCDEFGH"[i % 8]) + "2")) << i;
    p.Send("USER ＬＯＧ" + std::to_string(i) + " 0");
    ASSERT_FALSE(p.WaitPrefix("NEW ", 0, 5000).empty()) << "join " << i;
  }
  EXPECT_EQ(relay.Stop(SIGTERM), 0);
}

}  // namespace
