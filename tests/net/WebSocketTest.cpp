// The pieces a web copy of the game meets at the relay: the handshake's accept key,
// the frames a browser sends and the relay's own, and the HTTP requests on the port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/HttpRequest.h"
#include "net/WebSocket.h"

namespace {

using net::ws::FrameDecoder;

// Renders each byte as two lowercase hex digits, high nibble first, so digests and frames compare
// as readable text; a byte 0xE8 becomes "e8".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A frame as a browser sends it: masked with the given key.
std::string ClientFrame(int opcode, const std::string& payload, bool fin = true, std::string mask = "\x37\xfa\x21\x3d") {
  std::string f;
  f += static_cast<char>((fin ? 0x80 : 0) | opcode);
  const std::size_t n = payload.size();
  // Lengths up to 125 fit in the second byte itself. A marker of 126 means a two-byte length
  // follows and 127 means an eight-byte one, both high byte first, so a 300-byte payload gets 126,
  // 0x01, 0x2C.
  if (n < 126) {
    f += static_cast<char>(0x80 | n);
  } else if (n < 65536) {
    f += static_cast<char>(0x80 | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xFF);
  } else {
    f += static_cast<char>(0x80 | 127);
    for (int i = 7; i >= 0; --i) f += static_cast<char>((static_cast<std::uint64_t>(n) >> (8 * i)) & 0xFF);
  }
  f += mask;
  // Each payload byte is XORed with the mask byte at its position modulo four, so payload byte 5
  // uses mask byte 1; the decoder has to undo exactly this.
  for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
  return f;
}

TEST(WebSocketTest, Sha1Base64AndTheAcceptKeyOfTheStandardsExample) {
  EXPECT_EQ(Hex(net::ws::Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(net::ws::Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(net::ws::Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  // A million-byte input runs the digest over many blocks rather than just one or two.
  EXPECT_EQ(Hex(net::ws::Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // Lengths around the block's end, where the padding spills into a second block.
  struct Length {
    std::size_t n;
    const char* sha1;
  } lengths[] = {{55, "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
                 {56, "901305367c259952f4e7af8323f480d59f81335b"},
                 {63, "0ddc4e0cccd9a12850deb5abb0853a4425559fec"},
                 {64, "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
                 {119, "4300320394f7ee239bcdce7d3b8bcee173a0cd5c"}};
  // At 55 bytes the 0x80 pad byte and the 8-byte length still fit in one 64-byte block
  // (55+1+8=64). From 56 they spill into a second block. At 119 two blocks are exactly full, the
  // last length that needs only two.
  for (const auto& l : lengths) EXPECT_EQ(Hex(net::ws::Sha1(std::string(l.n, 'x'))), l.sha1) << l.n;
  for (const char* in : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    // The inputs are the prefixes of "foobar", so an input's length picks its expected output:
    // "fo" has length 2 and maps to out[2], which ends in one padding character.
    static const char* out[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    EXPECT_EQ(net::ws::Base64(in), out[std::string(in).size()]);
  }
  // The client key here is the one the upgrade request below sends, and this accept value is the
  // one its 101 response must carry.
  EXPECT_EQ(net::ws::AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketTest, TheRelaysFramesAreWholeUnmaskedAndSizedAsTheLengthNeeds) {
  struct Case {
    std::size_t size;
    std::size_t head;
  } cases[] = {{0, 2}, {125, 2}, {126, 4}, {65535, 4}, {65536, 10}};
  // Header sizes follow the same length rule ClientFrame uses: 2 bytes up to 125, 4 from 126 to
  // 65535 and 10 from 65536 on, with no mask bytes from the relay.
  for (const auto& c : cases) {
    const std::string f = net::ws::EncodeFrame(net::ws::kBinary, std::string(c.size, 'z'));
    ASSERT_EQ(f.size(), c.head + c.size) << c.size;
    // 0x82 is the FIN bit with the binary opcode, so each relay frame is a whole message.
    EXPECT_EQ(static_cast<unsigned char>(f[0]), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(f[1]) & 0x80, 0) << "never masked";
  }
  // The close frame carries two payload bytes, 1000 written as 0x03e8 with the high byte first.
  EXPECT_EQ(Hex(net::ws::EncodeClose(1000)), "880203e8");
}

TEST(WebSocketTest, TheDecoderTakesFramesInAnyPiecesAndUnmasksThem) {
  const std::string lines = "USER ABC 3\r\n\r\nSAY ABC x 3\r\n";
  // One message in two frames, a ping between them, then a large frame.
  const std::string big(70000, 'q');
  // The first seven bytes of lines go in an unfinished frame, a ping interrupts, and a
  // continuation brings the rest; the 70000-byte frame then needs the eight-byte length and uses a
  // mask of its own.
  const std::string stream = ClientFrame(net::ws::kBinary, lines.substr(0, 7), false) +
                             ClientFrame(net::ws::kPing, "hi") +
                             ClientFrame(net::ws::kContinuation, lines.substr(7)) +
                             ClientFrame(net::ws::kBinary, big, true, "\x01\x02\x03\x04");
  // Feeding one byte, three bytes, 1000 bytes or the whole stream per call must all give the same
  // result, so headers, lengths and masks split across calls are all exercised.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1000}, stream.size()}) {
    FrameDecoder d;
    std::string data;
    int pings = 0;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      std::string_view rest = std::string_view(stream).substr(at, piece);
      while (!rest.empty()) {
        std::size_t used = 0;
        // Feed reports in used how much of rest it took and appends unmasked payload bytes to data
        // across frames. On Ping it returns early with bytes left over. Any other non-error result
        // must have taken the whole piece.
        FrameDecoder::Result r = d.Feed(rest, data, used);
        rest.remove_prefix(used);
        ASSERT_NE(r, FrameDecoder::Result::Error) << "piece " << piece;
        ASSERT_NE(r, FrameDecoder::Result::Close);
        if (r == FrameDecoder::Result::Ping) {
          ++pings;
          EXPECT_EQ(d.ControlPayload(), "hi");
        } else {
          ASSERT_TRUE(rest.empty());
        }
      }
    }
    EXPECT_EQ(pings, 1);
    // The continuation joins its fragment to the first, the ping's payload stays out of data, and
    // the large frame follows.
    EXPECT_EQ(data, lines + big) << "piece " << piece;
  }
}

TEST(WebSocketTest, WhatNoBrowserSendsIsAnErrorWithItsCloseCode) {
  // The relay's own frames are unmasked, which a browser's may never be.
  std::string unmasked = net::ws::EncodeFrame(net::ws::kBinary, "x");
  std::string rsv = ClientFrame(net::ws::kBinary, "x");
  // Setting 0x40 turns on a reserved bit in the first byte.
  rsv[0] = static_cast<char>(rsv[0] | 0x40);
  std::string longPing = ClientFrame(net::ws::kPing, std::string(126, 'p'));
  // Written by hand: 0xff is the mask bit with the 127 marker, and the eight-byte length that
  // follows starts with 0x80, its top bit set, a size no real payload could reach.
  std::string hugeLength = std::string("\x82\xff\x80\x00\x00\x00\x00\x00\x00\x00", 10) + "mask";
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"unmasked", unmasked, net::ws::kCloseProtocolError},
      {"reserved bits", rsv, net::ws::kCloseProtocolError},
      {"text", ClientFrame(net::ws::kText, "x"), net::ws::kCloseUnsupportedData},
      {"unknown opcode", ClientFrame(0x3, "x"), net::ws::kCloseProtocolError},
      {"continuation first", ClientFrame(net::ws::kContinuation, "x"), net::ws::kCloseProtocolError},
      {"new message inside one", ClientFrame(net::ws::kBinary, "a", false) + ClientFrame(net::ws::kBinary, "b"),
       net::ws::kCloseProtocolError},
      {"fragmented ping", ClientFrame(net::ws::kPing, "a", false), net::ws::kCloseProtocolError},
      {"ping over 125 bytes", longPing, net::ws::kCloseProtocolError},
      {"length with the top bit", hugeLength, net::ws::kCloseProtocolError},
      {"close with one byte", ClientFrame(net::ws::kClose, "x"), net::ws::kCloseProtocolError},
  };
  for (const auto& c : cases) {
    FrameDecoder d;
    std::string data;
    std::size_t used = 0;
    // Feed stops with Error and CloseCode names the code to close with. Text frames get the
    // unsupported-data code; every other case here gets the protocol-error code.
    EXPECT_EQ(d.Feed(c.bytes, data, used), FrameDecoder::Result::Error) << c.what;
    EXPECT_EQ(d.CloseCode(), c.code) << c.what;
    // A decoder that has failed stays failed: later input returns Error again instead of being
    // parsed.
    EXPECT_EQ(d.Feed("more", data, used), FrameDecoder::Result::Error) << c.what << ": nothing after an error";
  }
  FrameDecoder closing;
  std::string data;
  std::size_t used = 0;
  // A close frame ends decoding even with bytes after it, and its two payload bytes 0x03 0xe8 give
  // code 1000.
  EXPECT_EQ(closing.Feed(ClientFrame(net::ws::kClose, std::string("\x03\xe8", 2)) + "junk", data, used),
            FrameDecoder::Result::Close);
  EXPECT_EQ(closing.CloseCode(), 1000);
}

// ---- HTTP --------------------------------------------------------------------------------

TEST(HttpRequestTest, RequestHeadsAreReadOrTurnedAway) {
  using net::http::Parse;
  const std::string upgrade =
      "GET /play HTTP/1.1\r\nHost: relay.example\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Protocol: chat, tarvelo\r\n\r\n";
  net::http::Request r;
  std::size_t head = 0;
  // The byte after the blank line stands for a first frame arriving in the same read. head marks
  // where the request head ends, so those later bytes stay with the caller.
  ASSERT_EQ(net::http::ParseRequest(upgrade + "\x82", r, head), Parse::Done);
  EXPECT_EQ(head, upgrade.size());
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.Path(), "/play");
  // Header names match in any case, and HeaderHasToken finds "upgrade" inside the comma list
  // "keep-alive, Upgrade" regardless of case.
  ASSERT_NE(r.Header("host"), nullptr);
  EXPECT_EQ(*r.Header("HOST"), "relay.example");
  EXPECT_TRUE(r.HeaderHasToken("connection", "upgrade"));
  EXPECT_EQ(net::http::RouteOf(r), net::http::Route::Play);
  // The response answers the client key with its accept value and picks tarvelo out of the offered
  // list, leaving chat out.
  EXPECT_EQ(net::http::UpgradeResponse(r),
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\nSec-WebSocket-Protocol: tarvelo\r\n\r\n");

  struct Case {
    std::string bytes;
    Parse result;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n", Parse::NeedMore},
      {"GET / HTTP/1.0\r\n\r\n", Parse::Done},
      {"USER name 3\r\n", Parse::Bad},
      {"GET /\r\n\r\n", Parse::Bad},
      {"get / HTTP/1.1\r\n\r\n", Parse::Bad},
      {"GET / HTTP/2\r\n\r\n", Parse::Bad},
      {"GET http://x/ HTTP/1.1\r\n\r\n", Parse::Bad},   // the relay is no proxy
      {std::string(17, 'G') + " / HTTP/1.1\r\n\r\n", Parse::Bad},
      {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", Parse::Bad},
      {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", Parse::Bad},
      {"GET / HTTP/1.1\r\nX: a\x01b\r\n\r\n", Parse::Bad},
      {"GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", Parse::TooLarge},
      {"GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'), Parse::TooLarge},
  };
  std::string many = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 65; ++i) many += "H" + std::to_string(i) + ": v\r\n";
  // r and head are reused across cases. A head without its blank line needs more bytes. HTTP/1.0
  // is accepted, but a lowercase method, another version, an absolute target, a 17-letter method
  // or a malformed header line is Bad. A 9000-byte value is TooLarge even before its line ends.
  for (const auto& c : cases) EXPECT_EQ(net::http::ParseRequest(c.bytes, r, head), c.result) << c.bytes.substr(0, 40);
  // Sixty-five headers are refused as TooLarge, though each is only a few bytes.
  EXPECT_EQ(net::http::ParseRequest(many + "\r\n", r, head), Parse::TooLarge);

  // Handshakes that lack something get no upgrade.
  for (const char* drop : {"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n", "Sec-WebSocket-Version: 13\r\n",
                                  "Connection: keep-alive, Upgrade\r\n"}) {
    std::string lacking = upgrade;
    // Each pass removes one header. The head still parses as Done, but UpgradeResponse then
    // returns an empty string, which means no upgrade.
    lacking.erase(lacking.find(drop), std::string(drop).size());
    ASSERT_EQ(net::http::ParseRequest(lacking, r, head), Parse::Done);
    EXPECT_EQ(net::http::UpgradeResponse(r), "") << drop;
  }
}

TEST(HttpRequestTest, TheGameLinesAndRequestLinesAreToldApart) {
  // An empty line and any prefix of a request line count as possible, since more bytes may still
  // complete a request; another method such as HEAD passes too.
  for (const char* maybe : {"", "G", "GET", "GET ", "GET /", "HEAD /index.html HTTP/1.1"}) {
    EXPECT_TRUE(net::http::MayBeRequestLine(maybe)) << maybe;
  }
  for (const char* game : {"USER レイン 0", "ROOM K7QZ", "\r\n", "SAY a b 1", "COM 準備待ち", "HELP 1", "GET x",
                           "ABCDEFGHIJKLMNOPQ"}) {
    // Game commands, a bare line end, "GET x" whose target lacks a leading slash, and a 17-letter
    // word are all ruled out.
    EXPECT_FALSE(net::http::MayBeRequestLine(game)) << game;
  }
}

TEST(HttpRequestTest, FilesAreNamedOnlyInsideTheWebFolder) {
  struct Case {
    const char* target;
    const char* path;
  } cases[] = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/game/", "game/index.html"},
      {"/game.wasm?v=3#top", "game.wasm"},
      {"//a///b.js", "a/b.js"},
      {"/%61.js", "a.js"},
      {"/./a.js", ""},
      {"/../etc/passwd", ""},
      {"/a/../../b", ""},
      {"/%2e%2e/x", ""},
      {"/%2E%2E%2Fx", ""},
      {"/.git/config", ""},
      {"/a%00.html", ""},
      {"/a\\b", ""},
      {"/a%5cb", ""},
      {"/a%zz", ""},
      {"/a%4", ""},
      {"index.html", ""},
      {"http://x/", ""},
  };
  // Accepted targets map to a path relative to the web folder: a trailing slash gets index.html,
  // the query and fragment are dropped, repeated slashes collapse, and valid escapes decode, as
  // %61 to a. Everything else yields an empty string. That covers dot segments, dot-leading names,
  // encoded dots or separators, NUL, backslashes, broken escapes and targets not starting with a
  // slash.
  for (const auto& c : cases) EXPECT_EQ(net::http::WebFilePath(c.target), c.path) << c.target;

  struct Type {
    const char* path;
    const char* type;
  } types[] = {{"a.html", "text/html; charset=utf-8"}, {"a.JS", "text/javascript; charset=utf-8"},
               {"a.wasm", "application/wasm"},        {"a.data", "application/octet-stream"},
               {"a.css", "text/css; charset=utf-8"},  {"a.png", "image/png"},
               {"a.ogg", "audio/ogg"},                {"a.json", "application/json"},
               {"a.txt", "application/octet-stream"}, {"html", "application/octet-stream"}};
  // Extensions match in any case; unknown ones, and a bare name "html" with no dot, get
  // application/octet-stream.
  for (const auto& t : types) EXPECT_EQ(net::http::ContentTypeOf(t.path), t.type) << t.path;
}

}  // namespace
