// The character-select screen: the faces' looks, picking and unpicking, the seat
// panels, the refusals and the rules of NEXT.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "flow/Select.h"

namespace {

// Face columns painted in colours of their own; the mask column is all face, so a
// face drawn with its look shows the look's colour, and a silhouette shows black.
constexpr Pixel kPickedColour = 0x102030, kOpenColour = 0x405060, kChallengerColour = 0x708090;

class SelectTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (int r = 0; r < kRosterSize; ++r)
      for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 81; ++x) {
          Pics.Pic_FACE.At(x, 77 * r + y) = kPickedColour;
          Pics.Pic_FACE.At(243 + x, 77 * r + y) = kOpenColour;
          Pics.Pic_FACE.At(324 + x, 77 * r + y) = kBlack;
          Pics.Pic_FACE.At(405 + x, 77 * r + y) = kChallengerColour;
        }
    // A new record: 0 and 1 open, 2 the challenger, the rest locked.
    ASSERT_EQ(Roster.RosterState[2], 2);
    Flow.NetRole = Role::Local;
  }

  static void Open(const std::string& kind) {
    Flow.GameKind = kind == "story" ? GameMode::Money : kind == "challenge" ? GameMode::Challenge : GameMode::Free;
    ShowCharacterSelect();
  }
  static Pixel FaceLook(int r) { return BackImage().At(Flow.GridX[r] + 40, Flow.GridY[r] + 36); }
  static void Point(int x, int y) { BackMouseMove(0, 0, x, y); }
  static void Click(int x, int y) {
    Point(x, y);
    BackMouseDown(1, 0, x, y);
  }
  static void ClickFace(int r) { Click(Flow.GridX[r] + 40, Flow.GridY[r] + 36); }
  static void ClickNext() { Click(340, 400); }
  static std::vector<int> Picks() { return {Seats.SeatPick[0], Seats.SeatPick[1], Seats.SeatPick[2]}; }
  // Seat kinds as numbers: 0 empty, 1 human here, 2 COM.
  static std::vector<int> Kinds() {
    std::vector<int> kinds;
    for (int s = 0; s < 3; ++s) kinds.push_back(static_cast<int>(Seats.SeatActive[s]));
    return kinds;
  }
};

TEST_F(SelectTest, FaceLooksByStateAndKindOfGame) {
  struct Case {
    const char* kind;
    int face;
    Pixel look;
  };
  const Case cases[] = {
      {"free", 0, kPickedColour},     // the user's own character starts picked
      {"free", 1, kOpenColour},
      {"free", 2, kBlack},            // the challenger is a silhouette outside story mode
      {"free", 7, kBlack},            // locked
      {"story", 2, kChallengerColour},
      {"story", 7, kBlack},
      {"challenge", 2, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " face " + std::to_string(c.face));
    Open(c.kind);
    EXPECT_EQ(Flow.ScreenState, Screen::Select);
    EXPECT_EQ(FaceLook(c.face), c.look);
    ShowTitle();
  }
}

TEST_F(SelectTest, PickingUnpickingAndTheSeatKind) {
  for (int r = 3; r <= 5; ++r) Roster.RosterState[r] = 1;
  Open("free");
  EXPECT_EQ(Picks(), (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(Kinds(), (std::vector<int>{1, 0, 0}));

  ClickFace(0);   // the user's own character leaves seat 0
  EXPECT_EQ(Picks(), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Roster.RosterPicked[0], 0);

  ClickFace(3);
  ClickFace(4);
  ClickFace(5);
  ClickFace(1);   // no seat left: nothing happens
  EXPECT_EQ(Picks(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Kinds(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(Roster.RosterPicked[1], 0);
  EXPECT_TRUE(TextShownAt(Roster.RosterName[4], 101, 12 + 123, "L", "15"));
  EXPECT_TRUE(TextShownAt("MAX  140", 101, 30 + 123, "L", "15"));
  EXPECT_TRUE(TextShownAt("☆" + Roster.RosterLines[4][9], 101, 66 + 123, "L", "15"));

  ClickFace(4);   // seat 1 is free again, and takes the user's own character as a human
  ClickFace(0);
  EXPECT_EQ(Picks(), (std::vector<int>{3, 0, 5}));
  EXPECT_EQ(Kinds(), (std::vector<int>{2, 1, 2}));

  Click(260, 20);   // the seat-kind icon of seat 0: COM to human and back
  EXPECT_EQ(Seats.SeatActive[0], SeatKind::Human);
  Click(260, 20);
  EXPECT_EQ(Seats.SeatActive[0], SeatKind::Com);
  EXPECT_EQ(EffectCount(8), 2);
}

TEST_F(SelectTest, RefusedFaces) {
  struct Case {
    const char* kind;
    int face;
    const char* text;   // nullptr: picked
    const char* title;
  };
  const Case cases[] = {
      {"free", 7, "まだ、レベルが違います", "その前に・・・"},
      {"story", 7, "まだ、レベルが違います", "その前に・・・"},
      {"free", 2, "部下ではありません", "倒さないと・・・"},
      {"challenge", 2, "部下ではありません", "倒さないと・・・"},
      {"story", 2, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " face " + std::to_string(c.face));
    HP().Reset();
    Open(c.kind);
    ClickFace(c.face);
    if (c.text == nullptr) {
      EXPECT_TRUE(HP().Boxes().empty());
      EXPECT_EQ(Seats.SeatPick[1], c.face);
    } else {
      ASSERT_EQ(HP().Boxes().size(), 1u);
      EXPECT_EQ(HP().Boxes()[0].text, c.text);
      EXPECT_EQ(HP().Boxes()[0].title, c.title);
      EXPECT_EQ(HP().Boxes()[0].icon, plat::MsgIcon::Warning);
      EXPECT_EQ(EffectCount(12), 1);
      EXPECT_EQ(Picks(), (std::vector<int>{0, -1, -1}));
    }
    ShowTitle();
  }
}

TEST_F(SelectTest, StoryModeSeatsShowPurseAndStake) {
  User.Purse = 9000;
  Open("story");
  ClickFace(1);
  ClickFace(2);
  EXPECT_EQ(User.Stake, 1000 + 2000);
  EXPECT_TRUE(TextShownAt("所持$9000", 101, 48, "L", "15"));
  EXPECT_TRUE(TextShownAt("賭け$3000", 101, 66, "L", "15"));
  EXPECT_TRUE(TextShownAt("$2000", 101, 48 + 2 * 123, "L", "15"));

  // The user's own character cannot be pointed at; the seat icons do not react.
  ClickFace(0);
  EXPECT_EQ(Seats.SeatPick[0], 0);
  Click(260, 20 + 123);
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Com);

  ClickFace(2);   // unpicked: the stake shrinks
  EXPECT_EQ(User.Stake, 1000);
  EXPECT_TRUE(TextShownAt("賭け$1000", 101, 66, "L", "15"));
}

TEST_F(SelectTest, NextRules) {
  struct Case {
    const char* name;
    const char* kind;
    int purse;
    std::vector<int> faces;   // clicked in turn before NEXT
    bool starts;
    const char* speech;       // seat 0's speech line, or nullptr
    const char* status;       // the status line, or nullptr
  };
  const Case cases[] = {
      {"story: enough money for two opponents", "story", 9000, {1, 2}, true, nullptr, nullptr},
      {"story: not enough money", "story", 900, {1}, false, "ちょっとお金が足りないか・・・", nullptr},
      {"story: no opponent", "story", 9000, {}, false, "相手が居ないな・・・", nullptr},
      {"free: the user alone", "free", 9000, {}, true, nullptr, nullptr},
      {"free: nobody left", "free", 9000, {0}, false, nullptr, "一人も選択されていません"},
      {"challenge: a COM alone", "challenge", 9000, {0, 1}, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HP().Reset();
    HP().SetDeadlineMs(3600 * 1000);
    User.Purse = c.purse;
    Open(c.kind);
    for (int face : c.faces) ClickFace(face);
    // A human's first throw ends the game at once: the test only asks whether it began.
    HP().onIdle = [] {
      if (Flow.ScreenState == Screen::Aiming) ShowTitle();
    };
    Flow.OwnSlot = 3;
    ClickNext();
    const bool ran = Flow.ScreenState != Screen::Select;
    EXPECT_EQ(ran, c.starts);
    EXPECT_EQ(Flow.OwnSlot, c.starts ? 1 : 3);
    if (c.speech != nullptr) {
      EXPECT_TRUE(TextShownAt(c.speech, 144, 101, "M", ""));
    }
    if (c.status != nullptr) {
      EXPECT_TRUE(TextShownAt(c.status, 139, 373, "M", ""));
    }
    HP().onIdle = nullptr;
    ShowTitle();
  }
}

TEST_F(SelectTest, BackReturnsToTheTitle) {
  Open("free");
  Click(460, 400);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(Seats.SeatPick[0], -1);
}

}  // namespace
