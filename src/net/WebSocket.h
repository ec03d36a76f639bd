// WebSocket framing for the copies of the game that run in a browser.
//
// A browser cannot open a plain TCP connection, so a web copy reaches the relay over a
// WebSocket on the same port and carries the very same byte stream inside it: each
// binary message holds raw bytes of the CR LF framed Shift-JIS lines, split or joined
// anywhere. Only what the relay needs is here: the handshake's accept key (SHA-1 and
// base64), a streaming decoder for what a browser sends (masked frames, pings, close)
// and the frames the relay sends (unmasked, whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net::ws {

// SHA-1 of data: 20 raw bytes.
std::string Sha1(std::string_view data);
std::string Base64(std::string_view bytes);
// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string AcceptKey(std::string_view clientKey);

enum Opcode : std::uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

// Close codes the relay sends.
inline constexpr int kCloseNormal = 1000;
inline constexpr int kCloseProtocolError = 1002;
inline constexpr int kCloseUnsupportedData = 1003;

// One frame as the relay sends it: final, unmasked.
std::string EncodeFrame(Opcode opcode, std::string_view payload);
// A close frame with its status code.
std::string EncodeClose(int code);

// Reads the frames a browser sends, byte by byte as they arrive, without holding a
// whole message: the payload of binary frames is handed on as it comes (the line
// framer behind it bounds the lines). Control frames (at most 125 bytes) are held
// until whole.
class FrameDecoder {
 public:
  enum class Result {
    Ok,          // all bytes taken
    Ping,        // a ping has come: answer with a pong carrying ControlPayload()
    Close,       // the browser closes: answer with a close frame and end
    Error,       // not what a browser sends: close with CloseCode()
  };
  // Takes bytes; appends the payload of data frames to data. Stops early at a ping or a
  // close: consumed says how many bytes were taken, and the caller calls again with the
  // rest. After Close or Error nothing more is taken.
  Result Feed(std::string_view bytes, std::string& data, std::size_t& consumed);
  const std::string& ControlPayload() const { return control_; }
  int CloseCode() const { return closeCode_; }

 private:
  enum class Stage { Head, Payload, Done };
  Result HeadComplete();

  Stage stage_ = Stage::Head;
  std::uint8_t head_[14] = {};
  std::size_t headHave_ = 0;
  std::size_t headNeed_ = 2;
  Opcode opcode_ = kContinuation;
  bool fin_ = false;
  bool inMessage_ = false;       // a fragmented data message has begun
  std::uint64_t left_ = 0;       // payload bytes of the frame still to come
  std::uint8_t mask_[4] = {};
  std::uint64_t maskAt_ = 0;
  std::string control_;
  int closeCode_ = kCloseProtocolError;
};

}  // namespace net::ws
