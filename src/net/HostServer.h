// The relay every player of a network match connects to.
//
// One server keeps a table of the connected players (slots 1 to 3, rows 1 to 9 of
// the table, the columns NO, NAME, PORT, MSG, IP, COMMAND, DATA and TMP), answers
// USER, HELP, BALL, COM, COMC and SAY itself and passes every other line on to the
// other players unchanged. The host's server window and the window-less relay
// daemon run this same code; they differ only in the window that mirrors the table
// and in when a player may join (the rules given at construction).
//
// Every event (a request, a line, a departure) is handled to its end before the next
// one is looked at, in the order they arrived: no handler lets other events run in
// the middle. So a BALL broadcast has reached every player before the thrower's next
// barrier line is looked at, and a departure never changes the table in the middle of
// a broadcast.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "platform/Platform.h"

namespace net {

// The columns of the slot table, in the order the window shows them.
enum ServerColumn { L_NO = 0, L_NAME, L_PORT, L_MSG, L_IP, L_COMMAND, L_DATA, L_TMP };
inline constexpr int kTableRows = 9;
inline constexpr int kTableColumns = 8;
inline constexpr int kPlayerSlots = 3;   // only slots 1..3 are ever given out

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
  HostServer(Rules rules, plat::ServerWindow* window);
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
  const std::string& Cell(int row, int column) const;
  bool Occupied(int row) const;
  int OccupiedCount() const;
  // The lowest slot without a connection (1 when none is taken; 4 or more when full).
  int FirstFreeSlot() const;
  std::string Caption() const;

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
  void HandleLine(int slot, const std::string& raw);
  void Barrier(int slot, const std::string* phase);
  void Depart(int slot);
  void ReviewBarrier();
  void Relay(int slot, const std::string& raw);
  void SendTo(int slot, const std::string& text);
  void SendRaw(int slot, const std::string& bytes);
  void SetCell(int row, int column, const std::string& text);
  std::string MembOf(int row) const;
  void UpdateCaption(int count);
  void FlushRowChanges();
  bool LinkAlive(int slot, std::uint64_t id) const;

  Rules rules_;
  plat::ServerWindow* window_;
  std::unique_ptr<plat::TcpListener> listener_;
  std::array<std::unique_ptr<Link>, kTableRows + 1> links_{};
  std::array<std::array<std::string, kTableColumns>, kTableRows + 1> cells_{};
  std::array<bool, kTableRows + 1> comPhase_{};   // TMP holds a barrier phase from a COM line
  std::array<bool, kTableRows + 1> dirty_{};
  std::vector<std::unique_ptr<Link>> retired_;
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
