// The combo box: chat lines sent as SAY lines, their history, the name entry on the
// title and the host address entry on the client lobby.
#include <string>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "net/Chat.h"
#include "net/Client.h"

namespace {

using Strings = std::vector<std::string>;

class ChatTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    User.PlayerCharacter = 1;
    User.PlayerName = "ワカ";
    Net.NetUserName = "ワカ";
    Flow.NetRole = Role::Client;
    Flow.ScreenState = Screen::Playing;
  }
  // Types text into the box and presses a key there; returns the key code as the
  // handler left it.
  int Press(const std::string& text, int key = 13) {
    HP().ChatSetText(text);
    ChatKeyDown(key, 0);
    return key;
  }
  int HistoryCount(const std::string& line) const {
    for (int i = 0; i < kChatHistory; ++i)
      if (Chat.ChatHistory[i] == line) return Chat.ChatUseCount[i];
    return 0;
  }
};

TEST_F(ChatTest, EnterSendsTheLineInFullWidthAsOneToken) {
  FakeServer server;
  server.Open();
  ASSERT_TRUE(server.AcceptGame());
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"abc", "SAY ワカ ａｂｃ 1"},
      {"a b", "SAY ワカ ａ＿ｂ 1"},
      {"", "SAY ワカ _ 1"},
      {"ﾊﾞｶ 1\t2", "SAY ワカ バカ＿１＿２ 1"},
      {"123456789012345", "SAY ワカ １２３４５６７８９０１２３４５ 1"},
      {"a\r\nb\x7f", "SAY ワカ ａｂ 1"},   // pasted control characters would break the line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Press(c.typed), 13);
    EXPECT_EQ(HP().ChatText(), "") << c.typed;
  }
  Strings want;
  for (const auto& c : cases) want.push_back(c.sent);
  ASSERT_TRUE(RunUntil([&] { return server.Received().size() >= want.size() + 1; }));
  Strings got = server.Received();
  got.erase(got.begin());   // the USER line
  EXPECT_EQ(got, want);
  EXPECT_EQ(HistoryCount("ａ＿ｂ"), 1);
  EXPECT_EQ(HistoryCount("_"), 1);
}

TEST_F(ChatTest, SameLineTwiceRaisesItsCount) {
  Press("abc");
  Press("abc");
  EXPECT_EQ(HistoryCount("ａｂｃ"), 2);
  int entries = 0;
  for (const auto& h : Chat.ChatHistory) entries += h == "ａｂｃ" ? 1 : 0;
  EXPECT_EQ(entries, 1);
  // A new line takes the highest free entry; its first sending lists it twice in the
  // box until the list is rebuilt at the next game.
  EXPECT_EQ(Chat.ChatHistory[kChatHistory - 1], "ａｂｃ");
  EXPECT_EQ(HP().ChatItems(), (Strings{"ａｂｃ", "ａｂｃ", "ａｂｃ"}));
}

TEST_F(ChatTest, FullHistoryReusesEntryZeroAndCountsWrapAfterAThousand) {
  for (int i = 0; i < kChatHistory; ++i) {
    Chat.ChatHistory[i] = "line" + std::to_string(i);
    Chat.ChatUseCount[i] = 5;
  }
  Chat.ChatUseCount[7] = 1000;
  Press("new");
  EXPECT_EQ(Chat.ChatHistory[0], "ｎｅｗ");
  EXPECT_EQ(Chat.ChatUseCount[0], 1);
  Chat.ChatHistory[7] = "ｏｌｄ";
  Press("old");
  EXPECT_EQ(Chat.ChatUseCount[7], 0);
}

TEST_F(ChatTest, LongTextSwallowsEveryKeyAndOtherScreensOnlyListTheLine) {
  EXPECT_EQ(Press("1234567890123456"), 0);
  EXPECT_EQ(Press("1234567890123456", 65), 0);
  EXPECT_EQ(HP().ChatText(), "1234567890123456");
  // Backspace, Delete and the keys that move through the text still work, so a text
  // that is too long can be shortened (it used to lock the box for good).
  for (int key : {8, 46, 35, 36, 37, 39}) EXPECT_EQ(Press("1234567890123456", key), key) << key;
  EXPECT_EQ(Press("abc", 65), 65);   // not Enter: the box keeps typing
  EXPECT_EQ(HP().ChatText(), "abc");

  struct Case {
    Screen state;
    Role role;
  } quiet[] = {{Screen::Playing, Role::Local},
               {Screen::Results, Role::Client},
               {Screen::Ranking, Role::Host},
               {Screen::ClientAddress, Role::Client}};
  for (const auto& c : quiet) {
    Flow.ScreenState = c.state;
    Flow.NetRole = c.role;
    Press("xyz");
    EXPECT_EQ(HistoryCount("ｘｙｚ"), 0) << static_cast<int>(c.state) << "/" << static_cast<int>(c.role);
  }
  EXPECT_EQ(HP().ChatItems().size(), 4u);
}

TEST_F(ChatTest, NameEntryOnTheTitleCutsToEightCharacters) {
  Flow.ScreenState = Screen::Title;
  Flow.NetRole = Role::Local;
  HP().ChatSetVisible(true);
  Press("abcdefghij");
  EXPECT_EQ(User.PlayerName, "ａｂｃｄｅｆｇｈ");
  EXPECT_EQ(Roster.RosterName[1], "ａｂｃｄｅｆｇｈ");
  EXPECT_FALSE(HP().ChatBoxState().visible);
  EXPECT_FALSE(HP().ChatBoxState().enabled);
  EXPECT_EQ(HistoryCount("ａｂｃｄｅｆｇｈ"), 0);

  Press("");
  EXPECT_EQ(User.PlayerName, "");   // an empty name is taken as it is
}

TEST_F(ChatTest, HostAddressIsTakenAsTypedAndBecomesTheNewest) {
  for (int i = 0; i < kRecentHosts; ++i) Chat.RecentHosts[i] = "h" + std::to_string(i);
  Flow.ScreenState = Screen::ClientAddress;
  Net.ChatTag = kChatTagClient;
  Press("192.168.0.3");
  EXPECT_EQ(Net.HostEntered, 1);
  EXPECT_EQ(Net.ChatTag, "");
  EXPECT_EQ(HP().ChatText(), "192.168.0.3");
  EXPECT_TRUE(HP().ChatItems().empty());
  EXPECT_EQ(Chat.RecentHosts[0], "192.168.0.3");
  EXPECT_EQ(Chat.RecentHosts[1], "h0");
  EXPECT_EQ(Chat.RecentHosts[5], "h4");

  // An address with a port and a room code is longer than a chat line and still taken;
  // past what any host name needs, Enter does nothing (NEXT still takes it).
  Net.HostEntered = 0;
  Net.ChatTag = kChatTagClient;
  Press("bowling.example.org:7000/K7QZ");
  EXPECT_EQ(Net.HostEntered, 1);
  EXPECT_EQ(Chat.RecentHosts[0], "bowling.example.org:7000/K7QZ");
  Net.HostEntered = 0;
  Net.ChatTag = kChatTagClient;
  EXPECT_EQ(Press(std::string(65, 'h')), 0);
  EXPECT_EQ(Net.HostEntered, 0);
}

}  // namespace
