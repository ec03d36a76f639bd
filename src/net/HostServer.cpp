#include "net/HostServer.h"

#include <utility>

namespace net {

// Counts the server's handlers on the stack. Connections that closed are kept until
// the outermost handler has returned, so no handler ever runs on a socket that is gone.
class HostServer::Guard {
 public:
  explicit Guard(HostServer& s) : s_(s) { ++s_.depth_; }
  ~Guard() {
    if (--s_.depth_ == 0) {
      s_.retired_.clear();
      s_.FlushRowChanges();
    }
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  HostServer& s_;
};

HostServer::HostServer(Rules rules, plat::ServerWindow* window) : rules_(std::move(rules)), window_(window) {
  UpdateCaption(0);
}

HostServer::~HostServer() { Shut(); }

bool HostServer::Listen(int port) {
  listener_ = plat::P().NewListener();
  listener_->onConnectionRequest = [this] { OnRequest(); };
  return listener_->Listen(port);
}

void HostServer::Shut() {
  if (shut_) return;
  shut_ = true;
  queue_.clear();
  if (listener_) {
    listener_->Close();
    listener_->onConnectionRequest = nullptr;
  }
  for (auto& link : links_) {
    if (!link) continue;
    link->conn->Close();
    retired_.push_back(std::move(link));
  }
  if (depth_ == 0) retired_.clear();
}

int HostServer::Port() const { return listener_ ? listener_->LocalPort() : 0; }

const std::string& HostServer::Cell(int row, int column) const {
  static const std::string kNone;
  if (row < 1 || row > kTableRows || column < 0 || column >= kTableColumns) return kNone;
  return cells_[row][column];
}

bool HostServer::Occupied(int row) const { return !Cell(row, L_NO).empty(); }

int HostServer::OccupiedCount() const {
  int n = 0;
  for (int k = 1; k <= kTableRows; ++k) n += Occupied(k) ? 1 : 0;
  return n;
}

int HostServer::FirstFreeSlot() const {
  int k = 1;
  while (k <= kTableRows && links_[k]) ++k;
  return k;
}

std::string HostServer::Caption() const { return "Server - " + std::to_string(OccupiedCount()) + " Clients"; }

// ---- Events -----------------------------------------------------------------------------------

void HostServer::OnRequest() {
  Guard guard(*this);
  if (shut_) {
    listener_->Refuse();
    return;
  }
  int b = FirstFreeSlot();
  bool mayJoin = rules_.acceptNow ? rules_.acceptNow() : true;
  if (!mayJoin || b > kPlayerSlots) {
    // Closed at once: the one who tried learns that he cannot join instead of waiting.
    listener_->Refuse();
    return;
  }
  std::unique_ptr<plat::TcpConnection> conn = listener_->Accept();
  if (!conn) return;
  auto link = std::make_unique<Link>();
  link->id = nextLinkId_++;
  std::uint64_t id = link->id;
  conn->onData = [this, b, id](const std::string& bytes) { OnData(b, id, bytes); };
  conn->onClose = [this, b, id] { OnGone(b, id); };
  conn->onError = [this, b, id](const std::string&) { OnGone(b, id); };
  link->conn = std::move(conn);
  plat::TcpConnection& c = *link->conn;
  links_[b] = std::move(link);

  // Lines that the newcomer sends while it is being welcomed wait until it is.
  bool wasDraining = draining_;
  draining_ = true;
  SetCell(b, L_NO, std::to_string(b));
  SetCell(b, L_NAME, "");
  SetCell(b, L_IP, c.RemoteIp());
  SetCell(b, L_PORT, std::to_string(c.RemotePort()));
  SetCell(b, L_MSG, "");
  SetCell(b, L_DATA, "NEW");
  SetCell(b, L_TMP, "(NO)");
  comPhase_[b] = false;
  SendTo(b, NewLine(b));
  int count = 0;
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (!Occupied(k)) continue;
    SendTo(b, MembOf(k));
    ++count;
  }
  UpdateCaption(count);
  draining_ = wasDraining;
  if (!draining_) Drain();
}

void HostServer::OnData(int slot, std::uint64_t id, const std::string& bytes) {
  Guard guard(*this);
  if (shut_ || !LinkAlive(slot, id)) return;
  std::vector<std::string> lines;
  FrameResult framed = links_[slot]->framer.Append(bytes, lines);
  for (auto& raw : lines) queue_.push_back(Pending{slot, id, false, std::move(raw)});
  if (framed == FrameResult::Overflow) {
    // A peer that sends an endless line is cut off; the others play on.
    links_[slot]->conn->Close();
    queue_.push_back(Pending{slot, id, true, {}});
  }
  Drain();
}

void HostServer::OnGone(int slot, std::uint64_t id) {
  Guard guard(*this);
  if (shut_ || !LinkAlive(slot, id)) return;
  queue_.push_back(Pending{slot, id, true, {}});
  Drain();
}

void HostServer::Drain() {
  if (draining_) return;
  draining_ = true;
  while (!queue_.empty() && !shut_) {
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    if (!LinkAlive(p.slot, p.linkId)) continue;   // lines of a connection that has gone
    if (p.departure) {
      Depart(p.slot);
    } else {
      HandleLine(p.slot, p.raw);
    }
  }
  draining_ = false;
}

bool HostServer::LinkAlive(int slot, std::uint64_t id) const {
  return slot >= 1 && slot <= kTableRows && links_[slot] && links_[slot]->id == id;
}

// ---- Lines --------------------------------------------------------------------------------------

void HostServer::HandleLine(int slot, const std::string& raw) {
  const std::vector<std::string> t = SplitTokens(DecodeLine(raw));
  if (t.empty()) return;
  // Token n (1-based), or null when the line does not have it: a step that needs a
  // missing token is skipped and the following steps still run.
  auto tok = [&t](std::size_t n) -> const std::string* { return n <= t.size() ? &t[n - 1] : nullptr; };
  const std::string& key = t[0];

  if (key == "USER") {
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
    if (tok(2)) BALLS(*tok(2));
  } else if (key == "COM") {
    Barrier(slot, tok(2));
  } else if (key == "COMC") {
    for (int r = 1; r <= kPlayerSlots; ++r) {
      SetCell(r, L_TMP, "");
      comPhase_[r] = false;
    }
  } else if (key == "SAY") {
    if (tok(2) && tok(3) && tok(4)) Says(slot, *tok(2), *tok(3), *tok(4));
    if (tok(3) && Occupied(slot)) SetCell(slot, L_MSG, *tok(3));
  } else {
    Relay(slot, raw);
  }
}

void HostServer::Barrier(int slot, const std::string* phase) {
  if (phase) {
    SetCell(slot, L_TMP, *phase);
    comPhase_[slot] = true;
  }
  int j = 0, m = 0;
  for (int r = 1; r <= kPlayerSlots; ++r) {
    if (!Occupied(r)) continue;
    ++j;
    if (phase && Cell(r, L_TMP) == *phase) ++m;
  }
  // Without a phase the comparison has nothing to test and counts as passed.
  if (phase && m != j) return;
  if (phase) G_Next(*phase);
  for (int r = 1; r <= kPlayerSlots; ++r) {
    SetCell(r, L_TMP, "OK");
    comPhase_[r] = false;
  }
}

void HostServer::Depart(int slot) {
  std::unique_ptr<Link> link = std::move(links_[slot]);
  if (!link) return;
  link->conn->Close();
  retired_.push_back(std::move(link));
  for (int c = 0; c < kTableColumns; ++c) SetCell(slot, c, "");
  comPhase_[slot] = false;
  if (rules_.slotFreed) rules_.slotFreed(slot);
  int count = 0;
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (!Occupied(k)) continue;
    SendTo(k, DeltLine(slot));
    ++count;
  }
  if (shut_) return;
  // A barrier that only the departed player held open is looked at again.
  if (rules_.resubmit) {
    rules_.resubmit(ComLine(Cell(1, L_TMP)));
  } else {
    ReviewBarrier();
  }
  if (shut_) return;
  UpdateCaption(count);
  SendUsersList(0);
}

// The relay daemon has no player of its own to resubmit slot 1's phase after a
// departure; it completes a barrier that all remaining players have reached itself.
void HostServer::ReviewBarrier() {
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
  for (int r = 1; r <= kPlayerSlots; ++r) {
    SetCell(r, L_TMP, "OK");
    comPhase_[r] = false;
  }
}

void HostServer::Relay(int slot, const std::string& raw) {
  // Passed on byte for byte: the server need not understand a line to relay it.
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (k == slot || !links_[k] || !links_[k]->conn->IsConnected()) continue;
    SendRaw(k, raw + kCrLf);
  }
}

// ---- Broadcasts ---------------------------------------------------------------------------------

void HostServer::SendUsersList(int index) {
  std::string last;
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (!Occupied(k)) continue;
    last = MembOf(k);
    SendTo(k, last);
  }
  if (last.empty() || shut_) return;
  if (index != 0) {
    SendTo(index, last);
    return;
  }
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (links_[k] && links_[k]->conn->IsConnected()) SendTo(k, last);
  }
}

void HostServer::G_Next(const std::string& phase) {
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (Occupied(k)) SendTo(k, OkLine(phase));
  }
}

void HostServer::Says(int slot, const std::string& name, const std::string& text, const std::string& character) {
  std::string line = SaysLine(slot, name, text, character);
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (Occupied(k)) SendTo(k, line);
  }
}

void HostServer::BALLS(const std::string& payload) {
  std::string line = BallLine(payload);
  for (int k = 1; k <= kTableRows && !shut_; ++k) {
    if (Occupied(k)) SendTo(k, line);
  }
}

void HostServer::SendTo(int slot, const std::string& text) { SendRaw(slot, EncodeText(text) + kCrLf); }

// A send never lets events run: the socket keeps what it cannot write at once, so
// nothing is gained by pumping, and a handler that ran the host's events could find a
// whole game started inside it (the host's NEXT) while its broadcast is half done.
void HostServer::SendRaw(int slot, const std::string& bytes) {
  if (shut_ || slot < 1 || slot > kTableRows || !links_[slot]) return;
  if (links_[slot]->conn->IsConnected()) links_[slot]->conn->Send(bytes);
}

// ---- The table ------------------------------------------------------------------------------------

void HostServer::SetCell(int row, int column, const std::string& text) {
  if (row < 1 || row > kTableRows || column < 0 || column >= kTableColumns) return;
  if (cells_[row][column] == text) return;
  cells_[row][column] = text;
  dirty_[row] = true;
  if (window_ && !shut_) window_->SetCell(row, column, text);
}

std::string HostServer::MembOf(int row) const {
  return MembLine(Cell(row, L_NO), Cell(row, L_NAME), Cell(row, L_MSG), Cell(row, L_TMP));
}

void HostServer::UpdateCaption(int count) {
  if (window_ && !shut_) window_->SetCaption("Server - " + std::to_string(count) + " Clients");
}

void HostServer::FlushRowChanges() {
  for (int r = 1; r <= kTableRows; ++r) {
    if (!dirty_[r]) continue;
    dirty_[r] = false;
    if (rules_.rowChanged) rules_.rowChanged(r);
  }
}

std::string ListeningText(bool listening, int port) {
  return listening ? "ポート " + std::to_string(port) + " で接続待機中" : "接続待機開始していません";
}

std::string PortInUseText(int port) {
  return "TCPポート「" + std::to_string(port) + "」は他のアプリケーションで使用されています";
}

std::string MatchHint(const std::string& localIp) {
  return localIp.rfind("192.168", 0) == 0 ? "ＬＡＮ対戦受付中" : "インターネット対戦受付中";
}

}  // namespace net
