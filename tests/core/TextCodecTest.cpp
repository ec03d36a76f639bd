#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

struct LengthCase {
  const char* text;
  int length;
};

TEST(TextCodec, LengthCountsCodePointsAndEachBrokenByteOnce) {
  const LengthCase cases[] = {
      {"", 0},
      {"abc", 3},
      {"レイン", 3},
      {"a\xF0\x9F\x98\x80z", 3},  // a four-byte character
      {"\xFF", 1},                 // never a UTF-8 byte
      {"a\xE3\x81", 3},            // a character cut short: two broken bytes
      {"\xC0\xAF", 2},             // overlong '/'
      {"\xED\xA0\x80", 3},         // a surrogate is not a character
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
}

TEST(TextCodec, LeftCutsWholeCharacters) {
  EXPECT_EQ(Utf8Left("レイン", 2), "レイ");
  EXPECT_EQ(Utf8Left("ａｂｃｄｅｆｇｈｉｊ", 8), "ａｂｃｄｅｆｇｈ");
  EXPECT_EQ(Utf8Left("ab", 10), "ab");
  EXPECT_EQ(Utf8Left("ab", 0), "");
  EXPECT_EQ(Utf8Left("ab", -3), "");
}

TEST(TextCodec, DecodeReplacesBrokenBytesAndEncodeRoundTrips) {
  EXPECT_EQ(Utf8Decode("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
  const std::u32string text = U"レイン★😀 x";
  EXPECT_EQ(Utf8Decode(Utf8Encode(text)), text);
}

struct WideCase {
  const char* in;
  const char* out;
};

TEST(TextCodec, FullWidthForms) {
  const WideCase cases[] = {
      {"ABC xyz", "ＡＢＣ　ｘｙｚ"},
      {"!09@[~", "！０９＠［～"},
      {"ﾚｲﾝ", "レイン"},
      {"｡｢｣､･ｦｧｯｰﾝ", "。「」、・ヲァッーン"},
      {"ｶﾞｷﾞｻﾞﾀﾞﾂﾞﾄﾞﾊﾞﾎﾞ", "ガギザダヅドバボ"},
      {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ"},
      {"ｳﾞ", "ヴ"},
      {"ｱﾞｶﾟﾞ", "ア゛カ゜゛"},  // kana without a voiced form keep the mark as a letter
      {"ﾞｶ", "゛カ"},
      {"レイン漢字ａ", "レイン漢字ａ"},    // already full-width: untouched
      {"\t\xC3\xA9", "\t\xC3\xA9"},        // control characters and other letters: untouched
  };
  for (const auto& c : cases) EXPECT_EQ(ToFullWidth(c.in), c.out) << c.in;
}

struct Cp932Case {
  const char* utf8;
  const char* bytes;
};

TEST(TextCodec, Cp932BothWays) {
  const Cp932Case cases[] = {
      {"PENRO 180", "PENRO 180"},
      {"レイン", "\x83\x8C\x83\x43\x83\x93"},
      {"やだ～。", "\x82\xE2\x82\xBE\x81\x60\x81\x42"},
      {"①", "\x87\x40"},
      {"\\~", "\\~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(Cp932ToUtf8(c.bytes), c.utf8) << c.utf8;
  }
}

TEST(TextCodec, CharactersCp932CannotHoldBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("caf\xC3\xA9"), "caf?");
  EXPECT_EQ(Utf8ToCp932("x\xFFy"), "x?y");  // broken UTF-8 as well
}

TEST(TextCodec, BrokenShiftJisBecomesReplacementCharacters) {
  const Cp932Case cases[] = {
      {"\xEF\xBF\xBD,C", "\x83,C"},  // a lead byte with a bad second byte: the second byte survives
      {"a\xEF\xBF\xBD", "a\x83"},    // cut short at the end
      {"\xEF\xBF\xBD\xEF\xBF\xBD", "\xFD\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.bytes), c.utf8);
}

TEST(TextCodec, AnyBytesDecodeToValidText) {
  std::mt19937 gen(7);
  std::string bytes(1 << 16, '\0');
  for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
  const std::string text = Cp932ToUtf8(bytes);
  EXPECT_EQ(Utf8Encode(Utf8Decode(text)), text);  // well-formed UTF-8
  EXPECT_GE(Utf8Length(text), static_cast<int>(bytes.size() / 2));
  const std::string back = Utf8ToCp932(text);
  EXPECT_LE(back.size(), bytes.size());
}

}  // namespace
