// Cases the fuzz targets (fuzz/) found, kept as plain tests so that every build
// checks them, not only a fuzzing run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Chat.h"
#include "net/Protocol.h"

namespace {

// Text pasted into the chat box can hold line breaks and other control characters;
// the line made from it must still be one token inside one line on the wire.
TEST(FuzzRegression, PastedChatTextStaysOneTokenOnOneLine) {
  const std::vector<std::string> pasted = {
      "a\r\nb",                         // a line break would end the SAY line early
      "\r\nSTART\r\n",                  // ... and send a line of its own
      std::string("\r\n\0ffff\0\0\0\0A", 12),   // the fuzzer's first find
      std::string("x\0y", 3),
      "tab\there\x1b[0m\x7f",
  };
  for (const std::string& typed : pasted) {
    const std::string line = net::ChatLineOf(typed);
    std::string buffer;
    std::vector<std::string> lines;
    ASSERT_EQ(net::CutLines(buffer, net::EncodeText(net::SayLine("ＰＥＮＲＯ", line.empty() ? "_" : line, 0)) + "\r\n", lines),
              net::FrameResult::Ok);
    ASSERT_EQ(lines.size(), 1u) << typed;
    EXPECT_EQ(SplitTokens(net::DecodeLine(lines[0])).size(), 4u) << typed;
    EXPECT_EQ(line.find_first_of(std::string("\r\n\0\x1b\x7f", 5)), std::string::npos) << typed;
  }
  EXPECT_EQ(net::ChatLineOf("a\r\nb"), "ａｂ");
  EXPECT_EQ(net::ChatLineOf("tab\there"), "ｔａｂ＿ｈｅｒｅ");
}

// The longest line allowed, its CR in one arrival and its LF in the next, is taken
// like the same bytes in one arrival; one byte more is refused either way.
TEST(FuzzRegression, LongestLineMayWaitForItsLineFeed) {
  for (std::size_t length : {kMaxLineBytes, kMaxLineBytes + 1}) {
    const std::string line(length, 'A');
    std::string inOne, inTwo;
    std::vector<std::string> linesOne, linesTwo;
    const net::FrameResult one = net::CutLines(inOne, line + "\r\n", linesOne);
    net::FrameResult two = net::CutLines(inTwo, line + "\r", linesTwo);
    if (two == net::FrameResult::Ok) two = net::CutLines(inTwo, "\n", linesTwo);
    EXPECT_EQ(one, two) << length;
    EXPECT_EQ(linesOne, linesTwo) << length;
    EXPECT_EQ(one == net::FrameResult::Ok, length == kMaxLineBytes) << length;
  }
}

}  // namespace
