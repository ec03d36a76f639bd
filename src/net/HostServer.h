// The server every player of a match connects to, run over the game's own sockets.
//
// It holds one room (the slot table, the barrier and the relaying, net::Room) and gives
// it the connections: the host's server window runs it, and the tests and benchmarks
// run it without a window. The relay daemon runs the same room in its own event loop.
//
// Every event (a request, a line, a departure) is handled to its end before the next
// one is looked at, in the order they arrived: no handler lets other events run in
// the middle. So a BALL broadcast has reached every player before the thrower's next
// barrier line is looked at, and a departure never changes the table in the middle of
// a broadcast.
//
// What a connection may cost is bounded: a line longer than kMaxLineBytes closes it,
// and so does more than kMaxQueuedBytes waiting to be sent to it (a player who does not
// read); the others play on. A refused connection hears why ("REFUSE" FULL or STARTED)
// before it is closed.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "net/Room.h"
#include "platform/Platform.h"

namespace net {

class HostServer {
 public:
  struct Rules {
    // Whether a player may join now (a free slot 1..3 is required besides). Unset: always.
    std::function<bool()> acceptNow;
    // After a departure the barrier is looked at again. With this set, the line
    // "COM " + TMP of row 1 goes out through the host's own client connection (the
    // hook must send without letting events run); unset (no player of ours sits at
    // the server), the server looks at the barrier itself.
    std::function<void(const std::string& comLine)> resubmit;
    // A slot's connection has gone (the host forgets that he greeted that slot).
    std::function<void(int slot)> slotFreed;
    // A row of the table changed; called once per changed row after each event.
    std::function<void(int row)> rowChanged;
  };

  // window may be null; when given, the table and the caption are mirrored into it.
  HostServer(Rules rules, plat::ServerWindow* window, Room::Timing timing = {});
  ~HostServer();
  HostServer(const HostServer&) = delete;
  HostServer& operator=(const HostServer&) = delete;

  // Starts listening on port (0 lets the system choose). False when the port cannot be used.
  bool Listen(int port);
  // Closes the listener and every connection; nothing is sent, the players see their
  // connection close. The server accepts and handles nothing after this.
  void Shut();
  bool IsShut() const { return shut_; }
  // True while one of the server's event handlers is running (then the server must
  // not be destroyed).
  bool Busy() const { return depth_ > 0; }

  int Port() const;
  const std::string& Cell(int row, int column) const { return room_.Cell(row, column); }
  bool Occupied(int row) const { return room_.Occupied(row); }
  int OccupiedCount() const { return room_.OccupiedCount(); }
  // The lowest slot without a connection (1 when none is taken; 4 or more when full).
  int FirstFreeSlot() const;
  std::string Caption() const { return room_.Caption(); }
  const Room& TheRoom() const { return room_; }

  // The broadcasts. A send that fails for one slot does not stop the others.
  void SendUsersList(int index);
  void G_Next(const std::string& phase);
  void Says(int slot, const std::string& name, const std::string& text, const std::string& character);
  void BALLS(const std::string& payload);

 private:
  struct Link {
    std::uint64_t id = 0;
    std::unique_ptr<plat::TcpConnection> conn;
    LineFramer framer;
    bool stuck = false;   // more waits for it than it may hold: its departure is queued
  };
  // A refused connection: told why, then closed once it has gone quiet or after a while
  // (closing at once with its first line unread would reset the connection and could
  // lose the REFUSE line on the way).
  struct Refused {
    std::unique_ptr<plat::TcpConnection> conn;
    std::int64_t closeAt = 0;
  };
  struct Pending {
    int slot = 0;
    std::uint64_t linkId = 0;
    bool departure = false;
    std::string raw;
  };
  class Guard;

  void OnRequest();
  void OnData(int slot, std::uint64_t id, const std::string& bytes);
  void OnGone(int slot, std::uint64_t id);
  void Drain();
  Room::Hooks RoomHooks();
  void Refuse(const char* reason);
  void OnTimer();
  void ArmTimer();
  void SendRaw(int slot, const std::string& bytes);
  void CloseLink(int slot);
  void FlushRowChanges();
  bool LinkAlive(int slot, std::uint64_t id) const;
  static std::int64_t Now();

  Rules rules_;
  plat::ServerWindow* window_;
  Room room_;
  std::unique_ptr<plat::TcpListener> listener_;
  std::array<std::unique_ptr<Link>, kTableRows + 1> links_{};
  std::array<bool, kTableRows + 1> dirty_{};
  std::vector<Refused> refused_;
  int timerId_ = 0;
  std::int64_t timerAt_ = kNever;
  std::vector<std::unique_ptr<plat::TcpConnection>> retired_;
  std::deque<Pending> queue_;
  std::uint64_t nextLinkId_ = 1;
  int depth_ = 0;
  bool draining_ = false;
  bool shut_ = false;
};

// The window's texts for a listening result (the relay daemon logs them too).
std::string ListeningText(bool listening, int port);
std::string PortInUseText(int port);
// "ＬＡＮ対戦受付中" for an address in 192.168.*, else "インターネット対戦受付中".
std::string MatchHint(const std::string& localIp);

}  // namespace net
