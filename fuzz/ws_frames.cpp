// The WebSocket frames a browser sends to the relay.
//
// The first byte of the input chooses how the rest is used:
// - even: the rest is raw bytes off the wire, fed to the decoder in pieces of
//   (first byte / 2 % 61 + 1) bytes. Checked: the decoder never takes more than it is
//   given, stops taking after a close or an error, and gives the same payload bytes,
//   the same pings and the same end as when the whole stream comes at once;
// - odd: the rest is the line stream of a web copy, cut into masked frames (binary,
//   continuations, a ping now and then) the way a browser may send it. Checked: the
//   decoder gives back exactly the stream, and answers every ping.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzPlatform.h"
#include "net/WebSocket.h"

namespace {

using net::ws::FrameDecoder;

struct Outcome {
  std::string data;
  std::vector<std::string> pings;
  FrameDecoder::Result end = FrameDecoder::Result::Ok;
  int code = 0;
};

Outcome Decode(std::string_view stream, std::size_t piece) {
  Outcome o;
  FrameDecoder d;
  for (std::size_t at = 0; at < stream.size() && o.end == FrameDecoder::Result::Ok; at += piece) {
    std::string_view rest = stream.substr(at, piece);
    while (!rest.empty()) {
      std::size_t used = 0;
      const std::size_t given = rest.size();
      FrameDecoder::Result r = d.Feed(rest, o.data, used);
      if (used > given) fuzz::Fail("the decoder took more than it was given");
      rest.remove_prefix(used);
      if (r == FrameDecoder::Result::Ping) {
        o.pings.push_back(d.ControlPayload());
        if (d.ControlPayload().size() > 125) fuzz::Fail("a ping longer than a control frame may be");
        continue;
      }
      if (r != FrameDecoder::Result::Ok) {
        o.end = r;
        o.code = d.CloseCode();
        std::size_t more = 0;
        std::string ignored;
        if (d.Feed("\x82\x80", ignored, more) == FrameDecoder::Result::Ok || more != 0 || !ignored.empty())
          fuzz::Fail("the decoder took bytes after its end");
        break;
      }
      if (!rest.empty()) fuzz::Fail("the decoder stopped early without a reason");
    }
  }
  return o;
}

std::string Masked(int opcode, std::string_view payload, bool fin, std::uint8_t seed) {
  std::string f;
  f += static_cast<char>((fin ? 0x80 : 0) | opcode);
  const std::size_t n = payload.size();
  if (n < 126) {
    f += static_cast<char>(0x80 | n);
  } else {
    f += static_cast<char>(0x80 | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xFF);
  }
  const char mask[4] = {static_cast<char>(seed), static_cast<char>(seed * 7 + 1), static_cast<char>(seed ^ 0x5A),
                        static_cast<char>(~seed)};
  f.append(mask, 4);
  for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 1) == 0) {
    const Outcome whole = Decode(rest, rest.size() + 1);
    const Outcome pieces = Decode(rest, mode / 2 % 61 + 1);
    if (whole.data != pieces.data || whole.pings != pieces.pings || whole.end != pieces.end ||
        whole.code != pieces.code)
      fuzz::Fail("the stream decodes differently in pieces");
    return 0;
  }
  // A browser's frames around the line stream.
  std::string wire;
  std::size_t pings = 0;
  bool inMessage = false;
  for (std::size_t at = 0; at < rest.size();) {
    const std::uint8_t b = static_cast<std::uint8_t>(rest[at]);
    const std::size_t n = std::min<std::size_t>(rest.size() - at, b % 300 + 1);
    const bool fin = (b & 0x40) != 0;
    wire += Masked(inMessage ? net::ws::kContinuation : net::ws::kBinary, rest.substr(at, n), fin, b);
    inMessage = !fin;
    at += n;
    if (b % 5 == 0) {   // a ping may come between the frames of a message
      wire += Masked(net::ws::kPing, rest.substr(0, std::min<std::size_t>(at, 125)), true, b);
      ++pings;
    }
  }
  const Outcome o = Decode(wire, mode / 2 % 61 + 1);
  if (o.end != FrameDecoder::Result::Ok) fuzz::Fail("a browser's frames were refused");
  if (o.data != rest) fuzz::Fail("the line stream came out changed");
  if (o.pings.size() != pings) fuzz::Fail("a ping went unnoticed");
  return 0;
}
