// The wire format: cutting the byte stream into lines, tokens, numbers and the
// 16-digit BALL payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Protocol.h"

namespace {

using Strings = std::vector<std::string>;

TEST(SplitAtTest, KeepsEveryPiece) {
  struct Case {
    std::string text;
    Strings pieces;
  } cases[] = {
      {"", {""}},
      {"\r\n", {"", ""}},
      {"USER a 1\r\n\r\n", {"USER a 1", "", ""}},
      {"NEW 1\r\nMEMB 1", {"NEW 1", "MEMB 1"}},
      {"a\rb\nc", {"a\rb\nc"}},
  };
  // SplitAt keeps every piece, empty ones too: k separators give k+1 pieces. So "" is one empty
  // piece, and "USER a 1\r\n\r\n" ends in two empty pieces. Only the exact CR LF pair splits; a
  // lone CR or LF stays inside a piece.
  for (const auto& c : cases) EXPECT_EQ(SplitAt(c.text, "\r\n"), c.pieces) << c.text;
}

TEST(SplitTokensTest, RunsOfSpacesAndTabsSeparate) {
  struct Case {
    std::string text;
    Strings tokens;
  } cases[] = {
      {"", {}},
      {" \t  ", {}},
      {"SAY  ワカ\tよろしく   1", {"SAY", "ワカ", "よろしく", "1"}},
      {"SAY ワカ よろしく 1", {"SAY", "ワカ", "よろしく", "1"}},
      {"  MEMB 2   (NO) ", {"MEMB", "2", "(NO)"}},
      {"ＳＡＹ　x", {"ＳＡＹ　x"}},   // the ideographic space is no separator
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTokens(c.text), c.tokens) << c.text;
}

// The framer works on raw bytes and does not decode, so the UTF-8 literals come back unchanged. A
// CR at the end of an arrival stays pending until the next arrival shows whether an LF follows.
// That is why "ER レイン 0\r" plus "\n\r\n" gives the USER line and then one empty line.
TEST(LineFramerTest, ArrivalsInPiecesMakeWholeLines) {
  struct Case {
    const char* what;
    Strings arrivals;
    Strings lines;      // complete lines, in order
    std::string tail;   // what waits for the rest
  } cases[] = {
      {"USER in three pieces, the second ending between CR and LF",
       {"US", "ER レイン 0\r", "\n\r\n"}, {"USER レイン 0", ""}, ""},
      {"two lines in one piece", {"OK 準備待ち\r\nBALL 4354004413000071\r\n"},
       {"OK 準備待ち", "BALL 4354004413000071"}, ""},
      {"an incomplete last line waits", {"NEW 2\r\nMEMB 1 a"}, {"NEW 2"}, "MEMB 1 a"},
      {"a lone CR is no line end", {"a\rb\r\r\n"}, {"a\rb\r"}, ""},
  };
  for (const auto& c : cases) {
    net::LineFramer framer;
    Strings got;
    for (const auto& a : c.arrivals) EXPECT_EQ(framer.Append(a, got), net::FrameResult::Ok) << c.what;
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(framer.Pending(), c.tail) << c.what;
  }
}

TEST(LineFramerTest, ShiftJisCharacterSplitBetweenArrivalsDecodesWhole) {
  const std::string line = net::EncodeText("SAY2 ワカ よろしく 1");
  // find returns npos when there is no such byte, and npos + 1 wraps to 0, which the assertion
  // below catches.
  const std::size_t cut = line.find('\x83') + 1;   // inside the two bytes of "ワ"
  ASSERT_NE(cut, 0u);
  net::LineFramer framer;
  Strings got;
  framer.Append(line.substr(0, cut), got);
  framer.Append(line.substr(cut) + "\r\n", got);
  ASSERT_EQ(got.size(), 1u);
  // The two halves of the character are joined in the framer's pending bytes before any decoding,
  // so DecodeLine sees the whole pair.
  EXPECT_EQ(net::DecodeLine(got[0]), "SAY2 ワカ よろしく 1");
}

TEST(LineFramerTest, EndlessLineIsRefusedButEarlierLinesSurvive) {
  net::LineFramer framer;
  Strings got;
  // Grows in small pieces past the limit without ever closing.
  net::FrameResult r = framer.Append("HELP 1\r\n", got);
  // At most 2000 pieces of 16 bytes go in, and the loop stops at the first result that is not Ok.
  for (int i = 0; r == net::FrameResult::Ok && i < 2000; ++i) r = framer.Append(std::string(16, 'x'), got);
  EXPECT_EQ(r, net::FrameResult::Overflow);
  EXPECT_EQ(got, Strings{"HELP 1"});
  // After an overflow, the pending bytes are thrown away, and the line completed before it is
  // kept.
  EXPECT_TRUE(framer.Pending().empty());

  // A whole line that is too long in one piece is refused as well.
  net::LineFramer other;
  Strings got2;
  // Framing stops at the oversized line: "OK a" before it is delivered, but "OK b" after it is
  // not.
  EXPECT_EQ(other.Append("OK a\r\n" + std::string(kMaxLineBytes + 1, 'y') + "\r\nOK b\r\n", got2),
            net::FrameResult::Overflow);
  EXPECT_EQ(got2, Strings{"OK a"});

  // Exactly at the limit is still a line, also when its LF comes in the next arrival.
  net::LineFramer edge;
  Strings got3;
  EXPECT_EQ(edge.Append(std::string(kMaxLineBytes, 'z') + "\r\n", got3), net::FrameResult::Ok);
  // The limit counts the line without its CR LF. A full-length line whose CR waits at the end of
  // an arrival, so kMaxLineBytes + 1 bytes are pending, is still accepted once the LF comes.
  EXPECT_EQ(edge.Append(std::string(kMaxLineBytes, 'z') + "\r", got3), net::FrameResult::Ok);
  EXPECT_EQ(edge.Append("\n", got3), net::FrameResult::Ok);
  EXPECT_EQ(got3.size(), 2u);
}

TEST(LineFramerTest, NulAndInvalidShiftJisAreHarmlessText) {
  net::LineFramer framer;
  Strings got;
  // The length 13 is given explicitly because the embedded NUL would otherwise end the literal
  // after "USER ": 5 + 4 odd bytes + 2 for " 3" + 2 for CR LF.
  EXPECT_EQ(framer.Append(std::string("USER \x00\x81\xff\x85 3\r\n", 13), got), net::FrameResult::Ok);
  ASSERT_EQ(got.size(), 1u);
  Strings tokens = SplitTokens(net::DecodeLine(got[0]));
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0], "USER");
  EXPECT_EQ(tokens[2], "3");
  // The NUL does not split the token, and undecodable bytes become U+FFFD, written here as its
  // three UTF-8 bytes.
  EXPECT_NE(tokens[1].find("\xEF\xBF\xBD"), std::string::npos);   // replacement character
}

TEST(ValueOfTest, ReadsLeadingDigits) {
  struct Case {
    std::string token;
    int value;
  } cases[] = {{"3", 3}, {"14", 14}, {"(NO)", 0}, {"", 0}, {"準備待ち", 0}, {"7abc", 7},
               {"-12", -12}, {"+5", 5}, {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1}};
  // ValueOf reads an optional sign and the leading digits, and stops at the first other character
  // ("7abc" gives 7). No digits gives 0. Values beyond int are held at INT_MAX or INT_MIN.
  for (const auto& c : cases) EXPECT_EQ(net::ValueOf(c.token), c.value) << c.token;
}

// The payload is five zero-padded three-digit fields (ballX, ballY, aimX, aimY, then the size of
// hook) and a final sign digit that is 1 for a negative hook. For example, {435,400,441,300,-7}
// becomes 435 400 441 300 007 1.
TEST(BallPayloadTest, SixteenDigitsBothWays) {
  struct Case {
    net::ThrowValues v;
    std::string payload;
  } cases[] = {
      {{435, 400, 441, 300, -7}, "4354004413000071"},
      {{350, 400, 350, 90, 0}, "3504003500900000"},
      {{509, 400, 2, 5, -12}, "5094000020050121"},
      {{0, 0, 999, 999, 999}, "0000009999999990"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::EncodeBall(c.v), c.payload);
    net::ThrowValues back = net::DecodeBall(c.payload);
    EXPECT_EQ(back.ballX, c.v.ballX);
    EXPECT_EQ(back.ballY, c.v.ballY);
    EXPECT_EQ(back.aimX, c.v.aimX);
    EXPECT_EQ(back.aimY, c.v.aimY);
    EXPECT_EQ(back.hook, c.v.hook) << c.payload;
  }
}

TEST(BallPayloadTest, ValuesOutsideTheFieldAreHeldAtItsEnds) {
  net::ThrowValues v{400, 400, -35, 1200, -1500};
  const std::string payload = net::EncodeBall(v);
  ASSERT_EQ(payload.size(), 16u);
  // Each field is held to 0..999 and the hook's size to 999. So -35 gives 000, 1200 gives 999, and
  // -1500 gives 999 with sign 1.
  EXPECT_EQ(payload, "4004000009999991");
  net::ThrowValues back = net::DecodeBall(payload);
  EXPECT_EQ(back.aimX, 0);
  EXPECT_EQ(back.aimY, 999);
  EXPECT_EQ(back.hook, -999);
}

TEST(BallPayloadTest, ShortOrGarbledPayloadReadsWhatItHas) {
  // Each field reads what it has: "43540" gives ballX 435 and ballY 40 from its two remaining
  // digits, and the later fields are 0.
  net::ThrowValues v = net::DecodeBall("43540");
  EXPECT_EQ(v.ballX, 435);
  EXPECT_EQ(v.ballY, 40);
  EXPECT_EQ(v.aimX, 0);
  EXPECT_EQ(v.hook, 0);
  // The fields here are "x12", "abc", "000", "000", "012" and "1". A garbled first field reads as
  // 0, while the later hook field still decodes to -12.
  v = net::DecodeBall("x12abc0000000121");
  EXPECT_EQ(v.ballX, 0);
  EXPECT_EQ(v.hook, -12);
}

TEST(LineBuildersTest, FieldsJoinedBySingleSpaces) {
  // Fields are joined by single spaces even when empty, so two empty middle fields leave three
  // spaces between "1" and "(NO)".
  EXPECT_EQ(net::MembLine("1", "", "", "(NO)"), "MEMB 1   (NO)");
  EXPECT_EQ(net::MembLine("1", "レイン", "", "0"), "MEMB 1 レイン  0");
  EXPECT_EQ(net::SaysLine(2, "ワカ", "よろしく", "1"), "SAY2 ワカ よろしく 1");
  EXPECT_EQ(net::UserLine("レイン", 0), "USER レイン 0");
  EXPECT_EQ(net::SayLine("ワカ", "_", 1), "SAY ワカ _ 1");
}

}  // namespace
