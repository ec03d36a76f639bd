// The relay daemon as its own process: it serves players, logs the slot table and
// ends cleanly on a signal.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NetFixture.h"

namespace {

class RelaydTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (!std::filesystem::exists(RelaydProcess::Path())) GTEST_SKIP() << "relayd is not built";
  }
};

TEST_F(RelaydTest, ServesPlayersLogsTheTableAndStopsOnSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    RelaydProcess relay;
    ASSERT_TRUE(relay.Start());
    ASSERT_TRUE(relay.WaitLog("listening on port "));
    ASSERT_GT(relay.port, 0);

    std::vector<WirePeer> peers(4);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(peers[i].Join(relay.port)) << i;
      EXPECT_EQ(peers[i].lines[0], "NEW " + std::to_string(i + 1));
    }
    peers[3].Connect(relay.port);
    ASSERT_TRUE(peers[3].WaitGone());
    EXPECT_EQ(peers[3].lines, std::vector<std::string>{"REFUSE FULL"});

    peers[1].Send("USER ワカ 1");
    ASSERT_TRUE(relay.WaitLog("slot 2: NO=2 NAME=ワカ PORT="));
    ASSERT_TRUE(relay.WaitLog("Server - 3 Clients"));
    peers[0].conn->Close();
    ASSERT_TRUE(peers[1].WaitFor("DELT 1"));
    ASSERT_TRUE(relay.WaitLog("slot 1: free"));

    EXPECT_EQ(relay.Stop(sig), 0);
    EXPECT_EQ(relay.log.back(), "stopped");
    ASSERT_TRUE(peers[1].WaitGone());
    ASSERT_TRUE(peers[2].WaitGone());
  }
}

TEST_F(RelaydTest, TakenPortAndBadArgumentsEndWithAnError) {
  auto squatter = HP().NewListener();
  ASSERT_TRUE(squatter->Listen(0));
  RelaydProcess taken;
  ASSERT_TRUE(taken.Start({"--port", std::to_string(squatter->LocalPort())}));
  EXPECT_EQ(taken.Wait(), 1);
  EXPECT_TRUE(taken.log.empty());

  RelaydProcess bad;
  ASSERT_TRUE(bad.Start({"--port", "seven"}));
  EXPECT_EQ(bad.Wait(), 2);
}

}  // namespace
