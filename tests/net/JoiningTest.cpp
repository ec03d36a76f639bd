// Joining a match: what the address entry takes (a host, a port, a room code), the room
// named first on the wire and the relay's code kept, and a refusal told in the player's
// own words, once.
#include <string>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "net/Client.h"
#include "net/Joining.h"

namespace {

TEST(JoinAddressTest, WhatThePlayerTypes) {
  using P = net::AddressProblem;
  struct Case {
    const char* typed;
    P problem;
    const char* host;
    int port;
    const char* room;
  } cases[] = {
      {"relay.example", P::None, "relay.example", 0, ""},
      {"  192.168.0.3  ", P::None, "192.168.0.3", 0, ""},
      {"relay.example/K7QZ", P::None, "relay.example", 0, "K7QZ"},
      {"relay.example:7001/k7qz", P::None, "relay.example", 7001, "K7QZ"},
      {"relay.example:7001 K7QZ", P::None, "relay.example", 7001, "K7QZ"},
      {"relay.example/", P::None, "relay.example", 0, ""},
      {"ｒｅｌａｙ．ｅｘａｍｐｌｅ／Ｋ７ＱＺ", P::None, "relay.example", 0, "K7QZ"},   // typed with the input method on
      {"::1", P::None, "::1", 0, ""},                                            // an address with colons has no port of ours
      {"", P::NoHost, "", 0, ""},
      {"/K7QZ", P::NoHost, "", 0, ""},
      {"relay.example/K7QO", P::BadRoom, "", 0, ""},   // no O (nor I, 0, 1): they read alike
      {"relay.example/K71Z", P::BadRoom, "", 0, ""},
      {"relay.example/K7Q", P::BadRoom, "", 0, ""},
      {"relay.example/K7QZZ", P::BadRoom, "", 0, ""},
      {"relay.example K7 QZ", P::BadRoom, "", 0, ""},
      {"relay.example:", P::BadPort, "", 0, ""},
      {"relay.example:0", P::BadPort, "", 0, ""},
      {"relay.example:65536/K7QZ", P::BadPort, "", 0, ""},
      {"relay.example:70x0", P::BadPort, "", 0, ""},
  };
  for (const Case& c : cases) {
    net::JoinAddress a;
    EXPECT_EQ(net::ParseJoinAddress(c.typed, a), c.problem) << c.typed;
    if (c.problem != P::None) continue;
    EXPECT_EQ(a.host, c.host) << c.typed;
    EXPECT_EQ(a.port, c.port) << c.typed;
    EXPECT_EQ(a.room, c.room) << c.typed;
  }
}

TEST(JoinAddressTest, WaitLinesAsTheGameReadsThem) {
  struct Case {
    const char* line;
    bool ok;
    int seconds;
    std::vector<int> slots;
  } cases[] = {
      {"WAIT 投球情報 25 2", true, 25, {2}},
      {"WAIT 準備待ち 3 1 3", true, 3, {1, 3}},
      {"WAIT 準備待ち 0", true, 0, {}},
      {"WAIT 準備待ち 9 4 0 x 2", true, 9, {2}},   // no such slots
      {"WAIT 準備待ち -3 2", false, 0, {}},
      {"WAIT 準備待ち", false, 0, {}},
      {"WAIT", false, 0, {}},
  };
  for (const Case& c : cases) {
    net::WaitNotice w;
    EXPECT_EQ(net::ReadWaitLine(SplitTokens(c.line), w), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(w.seconds, c.seconds) << c.line;
    EXPECT_EQ(w.slots, c.slots) << c.line;
  }
}

class JoiningTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    User.PlayerName = "レイン";
    Net.NetUserName = "レイン";
    fake.Open();
  }
  FakeServer fake;
};

TEST_F(JoiningTest, TheRoomGoesFirstAndTheRelaysCodeIsKept) {
  Flow.ScreenState = Screen::ClientWaiting;
  net::ConnectClient("127.0.0.1", fake.listener->LocalPort(), "K7QZ");
  ASSERT_TRUE(RunUntil([&] { return fake.peer->conn && fake.peer->lines.size() >= 4; }));
  EXPECT_EQ(fake.peer->bytes.rfind("ROOM K7QZ\r\n\r\nUSER ", 0), 0u) << fake.peer->bytes;

  // The relay tells the code of the room the player is in (a public room has one too);
  // a line that holds no code changes nothing.
  fake.peer->Send("NEW 1");
  fake.peer->Send("ROOM h7qz");
  ASSERT_TRUE(RunUntil([] { return Net.RoomCode == "H7QZ"; }));
  fake.peer->Send("ROOM 1234");
  fake.peer->Send("OK x");
  ASSERT_TRUE(RunUntil([] { return Net.AgreedPhase == "x"; }));
  EXPECT_EQ(Net.RoomCode, "H7QZ");
}

TEST_F(JoiningTest, ARefusalIsToldInTheGamesWordsOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"REFUSE FULL", "満員です"},
      {"REFUSE STARTED", "試合が始まっています"},
      {"REFUSE BADROOM", "部屋コードが正しくありません"},
      {"REFUSE BUSY", "サーバーが混み合っています"},
      {"REFUSE SOMETHINGNEW", "参加できませんでした"},
  };
  for (const auto& [line, told] : cases) {
    HP().Reset();
    SetUp();
    Flow.ScreenState = Screen::ClientWaiting;
    ASSERT_TRUE(fake.AcceptGame());
    fake.peer->Send(line);
    fake.peer->conn->Close();   // the server closes right after it
    ASSERT_TRUE(RunUntil([] { return Net.LobbyResult == 2; })) << line;
    for (int i = 0; i < 10; ++i) HP().WaitForEvents(20);
    ASSERT_EQ(HP().Boxes().size(), 1u) << line;
    EXPECT_EQ(HP().Boxes()[0].text, told);
    EXPECT_EQ(HP().Boxes()[0].title, "Tarvelo 2nd");
    EXPECT_FALSE(net::ClientOpen());
    TearDown();
  }
}

}  // namespace
