// One match on the server: the slot table, the barrier and the relaying.
//
// The table has rows 1 to 9 and the columns NO, NAME, PORT, MSG, IP, COMMAND, DATA
// and TMP; only slots 1 to 3 are ever given out. The room answers USER, HELP, BALL,
// COM, COMC and SAY itself, drops the keywords only a server sends, and passes every
// other line on to the other players unchanged.
//
// The room owns no socket and reads no clock: lines come in with the time they were
// handled, bytes go out through the hooks, and its deadlines are run by Tick. The host's
// server window runs one room over the game's own connections; the relay daemon runs
// many rooms in its own event loop. So both behave alike, line for line.
//
// Deadlines the room keeps:
// - a joined player has kIntroductionMs to say who he is (USER, or SAY for a copy
//   without a name); else he is closed;
// - a barrier "準備待ち" or "投球情報" waits kBarrierBoundMs from the moment the first
//   player reached it; a player still missing then is closed and announced with DELT,
//   exactly as when his connection ends, so copies that know nothing of the bound go on;
// - while a barrier waits, every player is told whom it waits for and for how long
//   ("WAIT"), one second after the first player reached it and again whenever the set
//   of missing players changes, never more than once a second.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "net/Protocol.h"

namespace net {

// The columns of the slot table, in the order the window shows them.
enum ServerColumn { L_NO = 0, L_NAME, L_PORT, L_MSG, L_IP, L_COMMAND, L_DATA, L_TMP };
inline constexpr int kTableRows = 9;
inline constexpr int kTableColumns = 8;
inline constexpr int kPlayerSlots = 3;   // only slots 1..3 are ever given out

inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

struct RoomTiming {
  std::int64_t barrierBoundMs = kBarrierBoundMs;
  std::int64_t introductionMs = kIntroductionMs;
  std::int64_t waitEveryMs = kWaitEveryMs;
  // A match counts as running from a START until no barrier line has come for this
  // long (the bound plus a resend or two): then its players are back on a waiting
  // screen and a newcomer may join.
  std::int64_t matchQuietMs = kBarrierBoundMs + 15000;
};


class Room {
 public:
  struct Hooks {
    // Whole CR LF lines for the connection of a slot. Must not call back into the room.
    std::function<void(int slot, const std::string& bytes)> send;
    // The room is done with a slot's connection: close it without raising its close event.
    // Called for every departure, also when the connection had already ended.
    std::function<void(int slot)> close;
    // After a departure the barrier is looked at again. With this set, the line
    // "COM " + TMP of row 1 goes out through the host's own client connection (it must
    // not call back into the room); unset, or with nobody in slot 1 to send it, the
    // room completes a barrier that every remaining player has reached itself.
    std::function<void(const std::string& comLine)> resubmit;
    // A slot's connection has gone (the host forgets that he greeted that slot).
    std::function<void(int slot)> slotFreed;
    // A cell of the table changed.
    std::function<void(int row, int column, const std::string& text)> cellChanged;
    // The number of occupied slots was counted anew (the window's caption).
    std::function<void(int count)> countChanged;
  };
  using Timing = RoomTiming;

  // code: the room's code, told to every player right after NEW ("ROOM" code); empty
  // for the host's own server, which has no rooms.
  explicit Room(Hooks hooks, std::string code = {}, Timing timing = {});
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // ---- The table ----
  const std::string& Cell(int row, int column) const;
  bool Occupied(int row) const;
  int OccupiedCount() const;
  // The lowest free slot (1 when none is taken; 4 when all three are).
  int FirstFreeSlot() const;
  std::string Caption() const;
  const std::string& Code() const { return code_; }
  // A match has been started and is still being played.
  bool Running(std::int64_t now) const;

  // ---- Events ----
  // A connection was accepted into a free slot: the slot is taken and welcomed.
  void Join(int slot, const std::string& ip, int port, std::int64_t now);
  // One received line (raw bytes, without its CR LF).
  void Line(int slot, const std::string& raw, std::int64_t now);
  // The slot's connection ended.
  void Leave(int slot, std::int64_t now);
  // Runs what is due at now; NextDeadline says when to call it next (kNever: no need).
  void Tick(std::int64_t now);
  std::int64_t NextDeadline() const;
  // After this the room does nothing more: no sends, no hooks.
  void Abandon() { abandoned_ = true; }

  // ---- The broadcasts. A send that fails for one slot does not stop the others. ----
  void SendUsersList(int index);
  void G_Next(const std::string& phase);
  void Says(int slot, const std::string& name, const std::string& text, const std::string& character);
  void BALLS(const std::string& payload);

  // ---- Counts for the relay's status ----
  std::uint64_t LinesIn() const { return linesIn_; }
  std::uint64_t LinesOut() const { return linesOut_; }
  std::uint64_t LinesDropped() const { return linesDropped_; }
  // Players the room closed itself: past a barrier's bound, or never introduced.
  std::uint64_t DroppedAtBarrier() const { return droppedAtBarrier_; }
  std::uint64_t DroppedUnintroduced() const { return droppedUnintroduced_; }

 private:
  void HandleLine(int slot, const std::string& raw, std::int64_t now);
  void Barrier(int slot, const std::string* phase, std::int64_t now);
  void Passed(const std::string& phase);
  void Depart(int slot, std::int64_t now);
  void ReviewBarrier();
  void Relay(int slot, const std::string& raw);
  void SendTo(int slot, const std::string& text);
  // Sends one line to every occupied slot in slot order; returns how many got it.
  int Broadcast(const std::string& text);
  void SendRaw(int slot, const std::string& bytes);
  void SetCell(int row, int column, const std::string& text);
  std::string MembOf(int row) const;
  void CountChanged(int count);
  // The slots the open barrier still waits for, in slot order.
  std::vector<int> Missing() const;
  void NoteWaiting(std::int64_t now);
  void SendWait(std::int64_t now);

  Hooks hooks_;
  std::string code_;
  Timing timing_;
  std::array<std::array<std::string, kTableColumns>, kTableRows + 1> cells_{};
  std::array<bool, kTableRows + 1> comPhase_{};   // TMP holds a barrier phase from a COM line

  // Saying who one is.
  std::array<bool, kPlayerSlots + 1> introduced_{};
  std::array<std::int64_t, kPlayerSlots + 1> joinedAt_{};

  // The bound of the barrier: the phase each player last reached with a COM line, the
  // phase that passed last (a late repeat of it opens nothing), and the barrier that
  // waits now with the moment its first player reached it.
  std::array<std::string, kPlayerSlots + 1> reached_{};
  std::string lastPassed_;
  std::string waitPhase_;
  std::int64_t waitSince_ = 0;
  std::vector<int> waitTold_;          // the missing slots the last WAIT named
  std::int64_t lastWaitAt_ = 0;
  bool waitToldOnce_ = false;

  // One throw runs from the "準備待ち" OK to the next "投球情報" OK; one BALL passes in it.
  bool inThrow_ = false;
  bool throwBallPassed_ = false;

  bool started_ = false;
  std::int64_t lastMatchLineAt_ = 0;

  std::uint64_t linesIn_ = 0, linesOut_ = 0, linesDropped_ = 0;
  std::uint64_t droppedAtBarrier_ = 0, droppedUnintroduced_ = 0;
  bool abandoned_ = false;
};

}  // namespace net
