// The host server's handling of what its players send.
//
// The input is a script of events cut at every 0xFF byte. A chunk's first byte says
// what happens, the rest is its data:
//   'c'          a player knocks (joins when a slot is free and joining is allowed)
//   '1' '2' '3'  the player in that slot sends the rest of the chunk as raw bytes
//   'x' + digit  that slot's player closes the connection; 'e' + digit: it fails
//   'l'          joining is allowed or not (the host is on a lobby screen or not)
//   't' + digit  the clock runs on by (digit % 8) x 5 seconds: the barrier's bound,
//                the WAIT lines and the time to say who one is come due
//   anything else: the whole chunk comes from slot 1
// An input that starts with "R" runs the server as the relay daemon does (no player
// of its own to resubmit a barrier after a departure); otherwise as the host's window.
// Seeds are real sessions (fuzz/corpus/server_lines/). Checked after every event:
// only slots 1..3 are ever taken, a slot is taken exactly while its player's
// connection is open, the caption counts the players, everything the server sends is
// whole CR LF lines, none of them empty, a refused knock hears only "REFUSE FULL" or
// "REFUSE STARTED", and no line only a server sends is ever passed on from a player.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPlatform.h"
#include "common/State.h"
#include "net/HostServer.h"
#include "net/Protocol.h"

namespace {

using fuzz::FakeConnection;

void CheckSent(const FakeConnection& c) {
  const std::string& sent = c.Sent();
  if (sent.empty()) return;
  if (sent.size() < 2 || sent.compare(sent.size() - 2, 2, "\r\n") != 0) fuzz::Fail("the server sent half a line");
  if (sent.compare(0, 2, "\r\n") == 0 || sent.find("\r\n\r\n") != std::string::npos)
    fuzz::Fail("the server sent an empty line");
}

// No line only a server sends is ever passed on from a player: a player hears one NEW,
// his first line; no ROOM or REFUSE from a server without rooms; a WAIT only for a
// barrier of the game.
void CheckNoForgery(const FakeConnection& c) {
  const std::string& sent = c.Sent();
  std::size_t at = 0;
  int lineNo = 0;
  while (at < sent.size()) {
    std::size_t end = sent.find("\r\n", at);
    if (end == std::string::npos) return;
    const std::vector<std::string> t = SplitTokens(net::DecodeLine(sent.substr(at, end - at)));
    at = end + 2;
    ++lineNo;
    if (t.empty()) continue;
    const std::string& key = t[0];
    if (key == "NEW" && lineNo != 1) fuzz::Fail("a NEW line that is not the first");
    if (key == "ROOM" || key == "REFUSE") fuzz::Fail("a " + key + " line to a player of a server without rooms");
    if (key == "WAIT" && !(t.size() >= 4 && (t[1] == kPhaseReady || t[1] == kPhaseThrow)))
      fuzz::Fail("a forged WAIT line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzPlatform& platform = fuzz::Platform();
  platform.Reset();
  ResetAllState();

  bool mayJoin = true;
  int resubmits = 0;
  net::HostServer::Rules rules;
  rules.acceptNow = [&mayJoin] { return mayJoin; };
  if (size == 0 || data[0] != 'R') {
    rules.resubmit = [&resubmits](const std::string& line) {
      ++resubmits;
      if (line.rfind("COM ", 0) != 0) fuzz::Fail("a resubmission that is no COM line: " + line);
    };
  }
  {
    net::HostServer server(rules, nullptr);
    if (!server.Listen(0)) fuzz::Fail("the fake listener refused");
    fuzz::FakeListener* listener = platform.LastListener();
    std::array<FakeConnection*, 4> players{};   // by slot; null when the slot is free

    for (const std::string& chunk : fuzz::Chunks(data, size)) {
      const char what = chunk.empty() ? '\0' : chunk[0];
      const std::string rest = chunk.empty() ? std::string() : chunk.substr(1);
      auto player = [&](char digit) -> FakeConnection* {
        int slot = digit - '0';
        if (slot < 1 || slot > 3) return nullptr;
        FakeConnection* c = players[static_cast<std::size_t>(slot)];
        return FakeConnection::Alive(c) && c->IsConnected() ? c : nullptr;
      };
      if (what == 'c') {
        const int free = server.FirstFreeSlot();
        FakeConnection* c = listener->Knock();
        if (c != nullptr) {
          if (free > 3 || !mayJoin) {
            const std::string told = free > 3 ? "REFUSE FULL\r\n" : "REFUSE STARTED\r\n";
            if (c->Sent() != told) fuzz::Fail("a refused player heard: " + c->Sent());
          } else {
            players[static_cast<std::size_t>(free)] = c;
          }
        }
      } else if (what == 't') {
        const int steps = rest.empty() ? 1 : (static_cast<unsigned char>(rest[0]) % 8) * 5;
        for (int i = 0; i < steps; ++i) platform.WaitForEvents(1000);
      } else if (what == '1' || what == '2' || what == '3') {
        if (FakeConnection* c = player(what)) c->onData(rest);
      } else if (what == 'x' || what == 'e') {
        FakeConnection* c = rest.empty() ? nullptr : player(rest[0]);
        if (c != nullptr) {
          c->Close();
          if (what == 'x') {
            c->onClose();
          } else {
            c->onError("connection reset");
          }
        }
      } else if (what == 'l') {
        mayJoin = !mayJoin;
      } else if (FakeConnection* c = player('1')) {
        c->onData(chunk);
      }

      // The table against the connections.
      int open = 0;
      for (int slot = 1; slot <= net::kTableRows; ++slot) {
        FakeConnection* c = slot <= 3 ? players[static_cast<std::size_t>(slot)] : nullptr;
        const bool live = FakeConnection::Alive(c) && c->IsConnected();
        if (server.Occupied(slot) != live) fuzz::Fail("slot " + std::to_string(slot) + " disagrees with its connection");
        if (live) {
          ++open;
          CheckSent(*c);
          CheckNoForgery(*c);
          if (server.Cell(slot, net::L_NO) != std::to_string(slot)) fuzz::Fail("a slot shows another number");
        }
      }
      if (server.OccupiedCount() != open || server.OccupiedCount() > net::kPlayerSlots)
        fuzz::Fail("the table counts the players wrongly");
      if (server.Caption() != "Server - " + std::to_string(open) + " Clients") fuzz::Fail("the caption is wrong");
    }
    server.Shut();
  }
  return 0;
}
