// The full-width conversion and the Shift-JIS (CP932) boundary.
//
// The input is read two ways: as bytes arriving in Shift-JIS (from TAV.ini or the
// wire) and as UTF-8 text typed by the player. Checked:
// - decoding any bytes gives valid UTF-8, and encoding that again and decoding once
//   more gives the same text (a character that could not be read stays a "?");
// - the full-width form holds no half-width letter, sign, space or kana, converting
//   it again changes nothing, and it is never longer than what was typed;
// - a chat line or name made from any typing is at most 15 characters and one
//   token on the wire, whatever the player pasted;
// - cutting to n characters gives a prefix of exactly min(n, length) characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzPlatform.h"
#include "common/TextCodec.h"
#include "net/Chat.h"
#include "net/Protocol.h"

namespace {


std::string WithQuestionMarks(const std::string& s) {
  std::u32string cps = Utf8Decode(s);
  for (char32_t& c : cps)
    if (c == 0xFFFD) c = U'?';
  return Utf8Encode(cps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Shift-JIS in.
  const std::string text = Cp932ToUtf8(bytes);
  if (Utf8Encode(Utf8Decode(text)) != text) fuzz::Fail("decoded text is not valid UTF-8");
  const std::string again = Cp932ToUtf8(Utf8ToCp932(text));
  if (again != WithQuestionMarks(text)) fuzz::Fail("a Shift-JIS round trip changed the text");

  // Typed text.
  const std::string wide = ToFullWidth(bytes);
  for (char32_t c : Utf8Decode(wide)) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F)) fuzz::Fail("a half-width character stayed");
  }
  if (ToFullWidth(wide) != wide) fuzz::Fail("the full-width form is not stable");
  if (Utf8Length(wide) > Utf8Length(bytes)) fuzz::Fail("the full-width form grew longer");

  const std::string line = net::ChatLineOf(bytes);
  if (Utf8Length(line) > 15) fuzz::Fail("a chat line beyond 15 characters");
  const std::string onWire = net::DecodeLine(net::EncodeText(net::SayLine("ＰＥＮＲＯ", line.empty() ? "_" : line, 0)));
  std::string framed;
  std::vector<std::string> lines;
  if (net::CutLines(framed, net::EncodeText(onWire) + "\r\n", lines) != net::FrameResult::Ok || lines.size() != 1)
    fuzz::Fail("a chat line broke the framing");
  if (SplitTokens(net::DecodeLine(lines[0])).size() != 4) fuzz::Fail("a chat line is not one token: " + line);

  const int n = size > 0 ? data[0] % 32 : 0;
  const std::string left = Utf8Left(bytes, n);
  const int length = Utf8Length(bytes);
  if (bytes.compare(0, left.size(), left) != 0) fuzz::Fail("a cut that is not a prefix");
  if (Utf8Length(left) != (n < length ? n : length)) fuzz::Fail("a cut of the wrong length");
  return 0;
}
