// The 16-digit BALL payload: what any peer sends is decoded without harm, and every
// throw a copy of the game can make travels exactly.
//
// The input's first chunk (up to the first 0xFF) is a payload as received; the rest
// of the input, read as five 32-bit numbers, is a throw to encode, and its next two
// bytes say which pins stand when the received throw is rolled: every copy rolls
// whatever arrives, so any payload must roll and fell pins without harm.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzPlatform.h"
#include "common/State.h"
#include "net/Protocol.h"
#include "throw/Lane.h"
#include "throw/PinAction.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

namespace {

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> chunks = fuzz::Chunks(data, size);
  const std::string& payload = chunks[0];

  // Received: three characters per field can say at most -99 or 999.
  const net::ThrowValues got = net::DecodeBall(payload);
  for (int v : {got.ballX, got.ballY, got.aimX, got.aimY, got.hook})
    if (v < -999 || v > 999) fuzz::Fail("a decoded field beyond three digits");

  // A well-formed payload reads back to itself (a "-0" hook is written "0000").
  if (payload.size() == 16 && AllDigits(payload)) {
    std::string again = net::EncodeBall(got);
    std::string expected = payload;
    if (expected[15] != '1' || got.hook == 0) expected[15] = '0';
    if (again != expected) fuzz::Fail("payload " + payload + " came back as " + again);
  }

  // Rolled: on the rack the input leaves standing, as a first or a second ball.
  static const PinRack fullRack = [] {
    ResetAllState();
    SetUpRack();
    return Rack;
  }();
  PinRack rack = fullRack;
  const std::string& tail = chunks.back();
  const int standing = tail.size() >= 2 ? (static_cast<unsigned char>(tail[0]) | static_cast<unsigned char>(tail[1]) << 8) & 0x3FF : 0x3FF;
  SetStanding(rack, standing);
  const RollResult roll = ComputeRoll(got.ballX, got.ballY, got.aimX, got.hook, rack, true);
  int down = ApplyPinTable(rack, roll.endX, roll.hookStep, roll.gutter, roll.contact);
  RunLateFalls(rack, down, standing == 0x3FF ? 0 : 1);
  if (down < 0 || down > 10) fuzz::Fail("a roll felled " + std::to_string(down) + " pins");

  // Sent: every throw is written as 16 digits and read back as the values held in
  // the fields (0..999, the hook -999..999).
  std::string rest;
  for (std::size_t i = 1; i < chunks.size(); ++i) rest += chunks[i];
  if (rest.size() >= 5 * sizeof(std::int32_t)) {
    std::int32_t n[5];
    std::memcpy(n, rest.data(), sizeof n);
    net::ThrowValues v{n[0], n[1], n[2], n[3], n[4]};
    const std::string sent = net::EncodeBall(v);
    if (sent.size() != 16 || !AllDigits(sent)) fuzz::Fail("a payload that is not 16 digits: " + sent);
    const net::ThrowValues back = net::DecodeBall(sent);
    if (back.ballX != Clamp(v.ballX, 0, 999) || back.ballY != Clamp(v.ballY, 0, 999) ||
        back.aimX != Clamp(v.aimX, 0, 999) || back.aimY != Clamp(v.aimY, 0, 999) ||
        back.hook != Clamp(v.hook, -999, 999))
      fuzz::Fail("a throw did not travel as its fields hold it: " + sent);
    if (SplitTokens(net::BallLine(sent)).size() != 2) fuzz::Fail("a BALL line is not two tokens");
  }
  return 0;
}
