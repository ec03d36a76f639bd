#include "net/Room.h"

#include <algorithm>
#include <utility>

namespace net {

namespace {

// Only the game's two barriers are bounded: a phase the game never uses (or the "OK"
// the host's own copy resubmits after a departure) holds nobody.
bool BoundedPhase(const std::string& phase) { return phase == kPhaseReady || phase == kPhaseThrow; }

}  // namespace

Room::Room(Hooks hooks, std::string code, Timing timing)
    : hooks_(std::move(hooks)), code_(std::move(code)), timing_(timing) {}

// ---- The table ----------------------------------------------------------------------------------

const std::string& Room::Cell(int row, int column) const {
  static const std::string kNone;
  if (row < 1 || row > kTableRows || column < 0 || column >= kTableColumns) return kNone;
  return cells_[row][column];
}

bool Room::Occupied(int row) const { return !Cell(row, L_NO).empty(); }

int Room::OccupiedCount() const {
  int n = 0;
  for (int k = 1; k <= kTableRows; ++k) n += Occupied(k) ? 1 : 0;
  return n;
}

int Room::FirstFreeSlot() const {
  int k = 1;
  while (k <= kTableRows && Occupied(k)) ++k;
  return k;
}

std::string Room::Caption() const { return "Server - " + std::to_string(OccupiedCount()) + " Clients"; }

bool Room::Running(std::int64_t now) const { return started_ && now - lastMatchLineAt_ < timing_.matchQuietMs; }

void Room::SetCell(int row, int column, const std::string& text) {
  if (row < 1 || row > kTableRows || column < 0 || column >= kTableColumns) return;
  if (cells_[row][column] == text) return;
  cells_[row][column] = text;
  if (hooks_.cellChanged && !abandoned_) hooks_.cellChanged(row, column, text);
}

std::string Room::MembOf(int row) const {
  return MembLine(Cell(row, L_NO), Cell(row, L_NAME), Cell(row, L_MSG), Cell(row, L_TMP));
}

void Room::CountChanged(int count) {
  if (hooks_.countChanged && !abandoned_) hooks_.countChanged(count);
}

// ---- Events -------------------------------------------------------------------------------------

void Room::Join(int slot, const std::string& ip, int port, std::int64_t now) {
  if (abandoned_ || slot < 1 || slot > kPlayerSlots || Occupied(slot)) return;
  SetCell(slot, L_NO, std::to_string(slot));
  SetCell(slot, L_NAME, "");
  SetCell(slot, L_IP, ip);
  SetCell(slot, L_PORT, std::to_string(port));
  SetCell(slot, L_MSG, "");
  SetCell(slot, L_DATA, "NEW");
  SetCell(slot, L_TMP, "(NO)");
  comPhase_[slot] = false;
  introduced_[slot] = false;
  joinedAt_[slot] = now;
  reached_[slot].clear();
  SendTo(slot, NewLine(slot));
  if (!code_.empty()) SendTo(slot, RoomLine(code_));
  int count = 0;
  for (int k = 1; k <= kTableRows; ++k) {
    if (!Occupied(k)) continue;
    SendTo(slot, MembOf(k));
    ++count;
  }
  CountChanged(count);
}

void Room::Line(int slot, const std::string& raw, std::int64_t now) {
  if (abandoned_ || slot < 1 || slot > kPlayerSlots || !Occupied(slot)) return;
  ++linesIn_;
  HandleLine(slot, raw, now);
}

void Room::Leave(int slot, std::int64_t now) {
  if (abandoned_ || slot < 1 || slot > kPlayerSlots || !Occupied(slot)) return;
  Depart(slot, now);
}

void Room::HandleLine(int slot, const std::string& raw, std::int64_t now) {
  const std::vector<std::string> t = SplitTokens(DecodeLine(raw));
  if (t.empty()) return;
  // Token n (1-based), or null when the line does not have it: a step that needs a
  // missing token is skipped and the following steps still run.
  auto tok = [&t](std::size_t n) -> const std::string* { return n <= t.size() ? &t[n - 1] : nullptr; };
  const std::string& key = t[0];

  if (key == "USER") {
    introduced_[slot] = true;
    if (tok(2)) SetCell(slot, L_NAME, *tok(2));
    if (tok(3)) {
      SetCell(slot, L_TMP, *tok(3));
      comPhase_[slot] = false;
    }
    SendUsersList(slot);
  } else if (key == "HELP") {
    if (tok(2)) {
      int n = ValueOf(*tok(2));
      if (n >= 0 && n <= kTableRows) SendUsersList(n);   // a row that does not exist is skipped
    }
  } else if (key == "BALL") {
    if (!tok(2)) return;
    // A second BALL in one throw would replace the thrower's values on every copy.
    if (inThrow_ && throwBallPassed_) {
      ++linesDropped_;
      return;
    }
    if (inThrow_) throwBallPassed_ = true;
    BALLS(*tok(2));
  } else if (key == "COM") {
    lastMatchLineAt_ = now;
    Barrier(slot, tok(2), now);
  } else if (key == "COMC") {
    for (int r = 1; r <= kPlayerSlots; ++r) {
      SetCell(r, L_TMP, "");
      comPhase_[r] = false;
    }
  } else if (key == "SAY") {
    // A copy without a name sends no USER; its greeting says that it is there.
    introduced_[slot] = true;
    if (tok(2) && tok(3) && tok(4)) Says(slot, *tok(2), *tok(3), *tok(4));
    if (tok(3) && Occupied(slot)) SetCell(slot, L_MSG, *tok(3));
  } else if (ServerOnlyKeyword(key)) {
    ++linesDropped_;
  } else {
    if (key == "START") {
      // A new game: its first barrier may carry the phase the last one passed with.
      started_ = true;
      lastMatchLineAt_ = now;
      lastPassed_.clear();
    }
    Relay(slot, raw);
  }
}

void Room::Barrier(int slot, const std::string* phase, std::int64_t now) {
  if (phase) {
    SetCell(slot, L_TMP, *phase);
    comPhase_[slot] = true;
    // A repeat of the phase that has just passed (the four-second resend crossing the
    // OK) opens no new wait.
    if (BoundedPhase(*phase) && *phase != lastPassed_) {
      reached_[slot] = *phase;
      if (waitPhase_ != *phase) {
        waitPhase_ = *phase;
        waitSince_ = now;
        waitTold_.clear();
        waitToldOnce_ = false;
      }
    }
  }
  int j = 0, m = 0;
  for (int r = 1; r <= kPlayerSlots; ++r) {
    if (!Occupied(r)) continue;
    ++j;
    if (phase && Cell(r, L_TMP) == *phase) ++m;
  }
  // Without a phase the comparison has nothing to test and counts as passed.
  if (phase && m != j) return;
  if (phase) {
    G_Next(*phase);
    Passed(*phase);
  }
  for (int r = 1; r <= kPlayerSlots; ++r) {
    SetCell(r, L_TMP, "OK");
    comPhase_[r] = false;
  }
}

void Room::Passed(const std::string& phase) {
  if (!BoundedPhase(phase)) return;
  lastPassed_ = phase;
  if (waitPhase_ == phase) {
    waitPhase_.clear();
    waitTold_.clear();
  }
  if (phase == kPhaseReady) {
    inThrow_ = true;
    throwBallPassed_ = false;
  } else {
    inThrow_ = false;
  }
}

void Room::Depart(int slot, std::int64_t now) {
  (void)now;
  if (hooks_.close && !abandoned_) hooks_.close(slot);
  for (int c = 0; c < kTableColumns; ++c) SetCell(slot, c, "");
  comPhase_[slot] = false;
  introduced_[slot] = false;
  reached_[slot].clear();
  if (hooks_.slotFreed && !abandoned_) hooks_.slotFreed(slot);
  const int count = Broadcast(DeltLine(slot));
  if (abandoned_) return;
  // A barrier that only the departed player held open is looked at again.
  if (hooks_.resubmit && Occupied(1)) {
    hooks_.resubmit(ComLine(Cell(1, L_TMP)));
  } else {
    ReviewBarrier();
  }
  if (abandoned_) return;
  CountChanged(count);
  SendUsersList(0);
  if (count == 0) {
    // Nobody is left: the next players start afresh.
    started_ = false;
    lastPassed_.clear();
    waitPhase_.clear();
    waitTold_.clear();
    inThrow_ = false;
  }
}

// With no player of its own to resubmit slot 1's phase after a departure, the server
// completes a barrier that all remaining players have reached itself.
void Room::ReviewBarrier() {
  int first = 0;
  for (int r = 1; r <= kPlayerSlots && first == 0; ++r) {
    if (Occupied(r)) first = r;
  }
  if (first == 0 || !comPhase_[first]) return;
  std::string phase = Cell(first, L_TMP);
  for (int r = 1; r <= kPlayerSlots; ++r) {
    if (Occupied(r) && Cell(r, L_TMP) != phase) return;
  }
  G_Next(phase);
  Passed(phase);
  for (int r = 1; r <= kPlayerSlots; ++r) {
    SetCell(r, L_TMP, "OK");
    comPhase_[r] = false;
  }
}

void Room::Relay(int slot, const std::string& raw) {
  // Passed on byte for byte: the server need not understand a line to relay it.
  for (int k = 1; k <= kTableRows && !abandoned_; ++k) {
    if (k == slot || !Occupied(k)) continue;
    SendRaw(k, raw + kCrLf);
  }
}

// ---- Deadlines ------------------------------------------------------------------------------------

std::vector<int> Room::Missing() const {
  std::vector<int> missing;
  if (waitPhase_.empty()) return missing;
  bool held = false;
  for (int s = 1; s <= kPlayerSlots; ++s) {
    if (!Occupied(s)) continue;
    if (reached_[s] == waitPhase_) {
      held = true;
    } else {
      missing.push_back(s);
    }
  }
  if (!held) missing.clear();   // nobody is at this barrier any more
  return missing;
}

std::int64_t Room::NextDeadline() const {
  if (abandoned_) return kNever;
  std::int64_t next = kNever;
  for (int s = 1; s <= kPlayerSlots; ++s) {
    if (Occupied(s) && !introduced_[s]) next = std::min(next, joinedAt_[s] + timing_.introductionMs);
  }
  const std::vector<int> missing = Missing();
  if (!missing.empty()) {
    next = std::min(next, waitSince_ + timing_.barrierBoundMs);
    if (missing != waitTold_) {
      std::int64_t due = waitSince_ + timing_.waitEveryMs;
      if (waitToldOnce_) due = std::max(due, lastWaitAt_ + timing_.waitEveryMs);
      next = std::min(next, due);
    }
  }
  return next;
}

void Room::Tick(std::int64_t now) {
  if (abandoned_) return;
  for (int s = 1; s <= kPlayerSlots && !abandoned_; ++s) {
    if (Occupied(s) && !introduced_[s] && now >= joinedAt_[s] + timing_.introductionMs) {
      ++droppedUnintroduced_;
      Depart(s, now);
    }
  }
  if (!waitPhase_.empty() && now >= waitSince_ + timing_.barrierBoundMs) {
    // Each player still missing goes as if his connection had ended; a departure may
    // complete the barrier for the others.
    for (int s : Missing()) {
      if (abandoned_ || waitPhase_.empty() || !Occupied(s) || reached_[s] == waitPhase_) continue;
      ++droppedAtBarrier_;
      Depart(s, now);
    }
  }
  if (abandoned_) return;
  const std::vector<int> missing = Missing();
  if (!missing.empty() && missing != waitTold_) {
    std::int64_t due = waitSince_ + timing_.waitEveryMs;
    if (waitToldOnce_) due = std::max(due, lastWaitAt_ + timing_.waitEveryMs);
    if (now >= due) SendWait(now);
  }
}

void Room::SendWait(std::int64_t now) {
  const std::vector<int> missing = Missing();
  const std::int64_t left = waitSince_ + timing_.barrierBoundMs - now;
  const int seconds = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
  Broadcast(WaitLine(waitPhase_, seconds, missing));
  waitTold_ = missing;
  lastWaitAt_ = now;
  waitToldOnce_ = true;
}

// ---- Broadcasts ---------------------------------------------------------------------------------

void Room::SendUsersList(int index) {
  std::string last;
  for (int k = 1; k <= kTableRows && !abandoned_; ++k) {
    if (!Occupied(k)) continue;
    last = MembOf(k);
    SendTo(k, last);
  }
  if (last.empty() || abandoned_) return;
  if (index != 0) {
    SendTo(index, last);
    return;
  }
  for (int k = 1; k <= kTableRows && !abandoned_; ++k) {
    if (Occupied(k)) SendTo(k, last);
  }
}

void Room::G_Next(const std::string& phase) { Broadcast(OkLine(phase)); }

void Room::Says(int slot, const std::string& name, const std::string& text, const std::string& character) {
  Broadcast(SaysLine(slot, name, text, character));
}

void Room::BALLS(const std::string& payload) { Broadcast(BallLine(payload)); }

int Room::Broadcast(const std::string& text) {
  const std::string bytes = EncodeText(text) + kCrLf;
  int count = 0;
  for (int k = 1; k <= kTableRows && !abandoned_; ++k) {
    if (!Occupied(k)) continue;
    SendRaw(k, bytes);
    ++count;
  }
  return count;
}

void Room::SendTo(int slot, const std::string& text) { SendRaw(slot, EncodeText(text) + kCrLf); }

void Room::SendRaw(int slot, const std::string& bytes) {
  if (abandoned_ || slot < 1 || slot > kTableRows || !Occupied(slot)) return;
  ++linesOut_;
  if (hooks_.send) hooks_.send(slot, bytes);
}

}  // namespace net
