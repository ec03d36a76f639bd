/*
 * Builds and reads the WebSocket framing a browser connection needs. AcceptKey answers the
 * handshake by hashing the client's key joined to a fixed text with SHA-1 and encoding the digest
 * in Base64. EncodeFrame and EncodeClose write whole unmasked frames. FrameDecoder::Feed takes
 * whatever bytes have arrived, collects a frame head byte by byte until HeadComplete parses it,
 * unmasks the payload into the caller's data or a private control buffer, and reports a ping, a
 * close or an error; once closed or failed, the decoder reads nothing more.
 */
#include "net/WebSocket.h"

#include <algorithm>
#include <array>

namespace net::ws {

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the callers use only 1, 5 and 30.
std::uint32_t Rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Sha1Block(std::array<std::uint32_t, 5>& h, const unsigned char* block) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block[4 * i + 3]);
  }
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

// The fixed text every accept key is made with.
constexpr std::string_view kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

}  // namespace

std::string Sha1(std::string_view data) {
  std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  // Whole 64-byte blocks are hashed straight from the input; the remainder, under 64 bytes, is
  // copied into tail.
  std::size_t full = data.size() / 64 * 64;
  for (std::size_t at = 0; at < full; at += 64) Sha1Block(h, reinterpret_cast<const unsigned char*>(data.data() + at));
  // The tail, a 1 bit, zeros and the length in bits as a big-endian 64-bit number.
  unsigned char tail[128] = {};
  std::size_t rest = data.size() - full;
  std::copy(data.begin() + static_cast<std::ptrdiff_t>(full), data.end(), tail);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8 length bytes must fit after the remainder: 55 bytes left gives 55 + 9
  // = 64, one block; 56 left gives 65, so a second block is needed.
  std::size_t tailSize = rest + 1 + 8 <= 64 ? 64 : 128;
  std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Written from the last byte backwards, so the lowest byte of the bit count comes last; 3 input
  // bytes give 24 bits, making the final byte 0x18.
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t at = 0; at < tailSize; at += 64) Sha1Block(h, tail + at);
  std::string out(20, '\0');
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<char>(h[i] >> (24 - 8 * j));
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two leftover bytes are padded: "a" alone gives "YQ==", "ab" gives "YWI=".
  if (i < bytes.size()) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string AcceptKey(std::string_view clientKey) {
  std::string joined(clientKey);
  joined += kHandshakeGuid;
  return Base64(Sha1(joined));
}

std::string EncodeFrame(Opcode opcode, std::string_view payload) {
  std::string frame;
  frame.reserve(payload.size() + 10);
  // FIN is always set and server frames are never masked, so the second byte carries only the
  // length code.
  frame += static_cast<char>(0x80 | opcode);
  const std::uint64_t n = payload.size();
  // Under 126 the length fits in seven bits; up to 65535 it is 126 plus two big-endian bytes, so
  // 300 becomes 126, 0x01, 0x2C; anything larger is 127 plus eight bytes.
  if (n < 126) {
    frame += static_cast<char>(n);
  } else if (n <= 0xFFFF) {
    frame += static_cast<char>(126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xFF);
  } else {
    frame += static_cast<char>(127);
    for (int i = 7; i >= 0; --i) frame += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  frame.append(payload.data(), payload.size());
  return frame;
}

std::string EncodeClose(int code) {
  std::string payload;
  payload += static_cast<char>((code >> 8) & 0xFF);
  payload += static_cast<char>(code & 0xFF);
  return EncodeFrame(kClose, payload);
}

// ---- Reading a browser's frames ------------------------------------------------------------------

FrameDecoder::Result FrameDecoder::HeadComplete() {
  const std::uint8_t b0 = head_[0], b1 = head_[1];
  fin_ = (b0 & 0x80) != 0;
  opcode_ = static_cast<Opcode>(b0 & 0x0F);
  std::size_t at = 2;
  std::uint64_t length = b1 & 0x7F;
  if (length == 126) {
    length = static_cast<std::uint64_t>(head_[2]) << 8 | head_[3];
    at = 4;
  } else if (length == 127) {
    length = 0;
    for (int i = 0; i < 8; ++i) length = length << 8 | head_[2 + i];
    at = 10;
    if (length >> 63) return Result::Error;
  }
  // at now points past the length bytes to the four-byte mask key, which Feed has already
  // required.
  std::copy(head_ + at, head_ + at + 4, mask_);
  maskAt_ = 0;
  left_ = length;
  // A control payload is gathered afresh for each frame, while data frames keep appending to the
  // caller's buffer across fragments.
  control_.clear();
  stage_ = Stage::Payload;
  return Result::Ok;
}

FrameDecoder::Result FrameDecoder::Feed(std::string_view bytes, std::string& data, std::size_t& consumed) {
  consumed = 0;
  auto fail = [this](int code) {
    stage_ = Stage::Done;
    closeCode_ = code;
    return Result::Error;
  };
  while (stage_ != Stage::Done) {
    if (stage_ == Stage::Head) {
      if (consumed == bytes.size()) return Result::Ok;
      head_[headHave_++] = static_cast<std::uint8_t>(bytes[consumed++]);
      // The first two bytes tell how many head bytes there are: two, plus two or eight length
      // bytes, plus four mask bytes; a length code of 126 gives 2 + 2 + 4 = 8.
      if (headHave_ == 2) {
        const std::uint8_t b0 = head_[0], b1 = head_[1];
        const std::uint8_t op = b0 & 0x0F;
        const std::uint8_t len = b1 & 0x7F;
        // Extensions are never agreed, and a browser always masks what it sends.
        if ((b0 & 0x70) != 0 || (b1 & 0x80) == 0) return fail(kCloseProtocolError);
        if (op == kText) return fail(kCloseUnsupportedData);   // the lines are bytes, never text
        const bool control = (op & 0x08) != 0;
        if (control) {
          if (op != kClose && op != kPing && op != kPong) return fail(kCloseProtocolError);
          // A control frame may not be fragmented and carries at most 125 bytes.
          if ((b0 & 0x80) == 0 || len > 125) return fail(kCloseProtocolError);
        } else if (op == kContinuation) {
          // A continuation needs an unfinished binary message before it, and a new binary frame
          // may not start inside one.
          if (!inMessage_) return fail(kCloseProtocolError);
        } else if (op == kBinary) {
          if (inMessage_) return fail(kCloseProtocolError);
        } else {
          return fail(kCloseProtocolError);
        }
        headNeed_ = 2 + (len == 126 ? 2 : len == 127 ? 8 : 0) + 4;
      }
      if (headHave_ == headNeed_) {
        if (HeadComplete() == Result::Error) return fail(kCloseProtocolError);
        headHave_ = 0;
        headNeed_ = 2;
      } else {
        continue;
      }
    }
    // The payload, unmasked as it comes.
    const bool control = (opcode_ & 0x08) != 0;
    // Takes only what this read holds; left_ carries the remainder over to the next Feed.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size() - consumed));
    std::string& into = control ? control_ : data;
    const std::size_t from = into.size();
    into.append(bytes.data() + consumed, take);
    // maskAt_ runs on across reads, so each byte meets the key byte for its offset in the payload
    // however the payload is split.
    for (std::size_t i = 0; i < take; ++i) into[from + i] = static_cast<char>(into[from + i] ^ mask_[maskAt_++ & 3]);
    consumed += take;
    left_ -= take;
    if (left_ > 0) return Result::Ok;   // the rest of this frame comes later
    stage_ = Stage::Head;
    if (!control) {
      // A data frame without FIN leaves the message open for continuations.
      inMessage_ = !fin_;
      continue;
    }
    if (opcode_ == kPing) return Result::Ping;
    if (opcode_ == kClose) {
      stage_ = Stage::Done;
      // A one-byte close body cannot hold a code; an empty body counts as the normal code.
      if (control_.size() == 1) {
        closeCode_ = kCloseProtocolError;
        return Result::Error;
      }
      closeCode_ = control_.size() >= 2
                       ? (static_cast<unsigned char>(control_[0]) << 8 | static_cast<unsigned char>(control_[1]))
                       : kCloseNormal;
      return Result::Close;
    }
    // A pong answers nothing.
  }
  // Reached only when the decoder was already done on entry, after an earlier close or error.
  return Result::Error;
}

}  // namespace net::ws
