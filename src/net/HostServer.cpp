#include "net/HostServer.h"

#include <algorithm>
#include <utility>

namespace net {

namespace {

// How long a refused connection is kept after its REFUSE line at most.
constexpr std::int64_t kRefusedLingerMs = 1000;

}  // namespace

// Counts the server's handlers on the stack. Connections that closed are kept until
// the outermost handler has returned, so no handler ever runs on a socket that is gone.
class HostServer::Guard {
 public:
  explicit Guard(HostServer& s) : s_(s) { ++s_.depth_; }
  ~Guard() {
    if (--s_.depth_ == 0) {
      s_.retired_.clear();
      s_.FlushRowChanges();
      s_.ArmTimer();
    }
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  HostServer& s_;
};

HostServer::HostServer(Rules rules, plat::ServerWindow* window, Room::Timing timing)
    : rules_(std::move(rules)), window_(window), room_(RoomHooks(), std::string(), timing) {
  if (window_) window_->SetCaption("Server - 0 Clients");
}

// The room reaches the connections and the window through these; they only run once
// the server is built.
Room::Hooks HostServer::RoomHooks() {
  Room::Hooks hooks;
  hooks.send = [this](int slot, const std::string& bytes) { SendRaw(slot, bytes); };
  hooks.close = [this](int slot) { CloseLink(slot); };
  if (rules_.resubmit) hooks.resubmit = [this](const std::string& line) { rules_.resubmit(line); };
  hooks.slotFreed = [this](int slot) {
    if (rules_.slotFreed) rules_.slotFreed(slot);
  };
  hooks.cellChanged = [this](int row, int column, const std::string& text) {
    dirty_[row] = true;
    if (window_ && !shut_) window_->SetCell(row, column, text);
  };
  hooks.countChanged = [this](int count) {
    if (window_ && !shut_) window_->SetCaption("Server - " + std::to_string(count) + " Clients");
  };
  return hooks;
}

HostServer::~HostServer() { Shut(); }

std::int64_t HostServer::Now() { return plat::P().NowMs(); }

bool HostServer::Listen(int port) {
  listener_ = plat::P().NewListener();
  listener_->onConnectionRequest = [this] { OnRequest(); };
  return listener_->Listen(port);
}

void HostServer::Shut() {
  if (shut_) return;
  shut_ = true;
  room_.Abandon();
  queue_.clear();
  if (timerId_ != 0) plat::P().StopTimer(timerId_);
  timerId_ = 0;
  if (listener_) {
    listener_->Close();
    listener_->onConnectionRequest = nullptr;
  }
  for (auto& link : links_) {
    if (!link) continue;
    link->conn->Close();
    retired_.push_back(std::move(link->conn));
    link.reset();
  }
  for (auto& r : refused_) r.conn->Close();
  refused_.clear();
  if (depth_ == 0) retired_.clear();
}

int HostServer::Port() const { return listener_ ? listener_->LocalPort() : 0; }

int HostServer::FirstFreeSlot() const {
  int k = 1;
  while (k <= kTableRows && links_[k]) ++k;
  return k;
}

// ---- Events -----------------------------------------------------------------------------------

void HostServer::OnRequest() {
  Guard guard(*this);
  if (shut_) {
    listener_->Refuse();
    return;
  }
  int b = FirstFreeSlot();
  bool mayJoin = rules_.acceptNow ? rules_.acceptNow() : true;
  if (b > kPlayerSlots) {
    Refuse(kRefuseFull);
    return;
  }
  if (!mayJoin) {
    // Players join only on the host's waiting screens: a game is being played.
    Refuse(kRefuseStarted);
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
  room_.Join(b, c.RemoteIp(), c.RemotePort(), Now());
  draining_ = wasDraining;
  if (!draining_) Drain();
}

// The one who tried hears why, then the connection is closed.
void HostServer::Refuse(const char* reason) {
  std::unique_ptr<plat::TcpConnection> conn = listener_->Accept();
  if (!conn) return;
  conn->Send(EncodeText(RefuseLine(reason)) + kCrLf);
  Refused r;
  r.closeAt = Now() + kRefusedLingerMs;
  plat::TcpConnection* raw = conn.get();
  // What it sends is read and forgotten; when it closes, so do we.
  auto forget = [this, raw] {
    for (auto& x : refused_)
      if (x.conn.get() == raw) x.closeAt = 0;
    ArmTimer();
  };
  conn->onData = [](const std::string&) {};
  conn->onClose = forget;
  conn->onError = [forget](const std::string&) { forget(); };
  r.conn = std::move(conn);
  refused_.push_back(std::move(r));
}

void HostServer::OnData(int slot, std::uint64_t id, const std::string& bytes) {
  Guard guard(*this);
  if (shut_ || !LinkAlive(slot, id) || links_[slot]->stuck) return;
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
      room_.Leave(p.slot, Now());
    } else if (!links_[p.slot]->stuck) {
      room_.Line(p.slot, p.raw, Now());
    }
  }
  draining_ = false;
}

bool HostServer::LinkAlive(int slot, std::uint64_t id) const {
  return slot >= 1 && slot <= kTableRows && links_[slot] && links_[slot]->id == id;
}

// ---- Deadlines --------------------------------------------------------------------------------

void HostServer::OnTimer() {
  Guard guard(*this);
  if (shut_) return;
  const std::int64_t now = Now();
  // Refused connections that have had their time.
  for (auto it = refused_.begin(); it != refused_.end();) {
    if (now >= it->closeAt) {
      it->conn->Close();
      retired_.push_back(std::move(it->conn));
      it = refused_.erase(it);
    } else {
      ++it;
    }
  }
  // The room's deadlines run as one more event in the queue's order.
  bool wasDraining = draining_;
  draining_ = true;
  room_.Tick(now);
  draining_ = wasDraining;
  if (!draining_) Drain();
}

// The platform's timer is armed only while something is due, for the earliest moment.
void HostServer::ArmTimer() {
  if (shut_) return;
  std::int64_t next = room_.NextDeadline();
  for (const auto& r : refused_) next = std::min(next, r.closeAt);
  if (next == timerAt_ && timerId_ != 0) return;
  if (timerId_ != 0) plat::P().StopTimer(timerId_);
  timerId_ = 0;
  timerAt_ = next;
  if (next == kNever) return;
  const std::int64_t wait = std::max<std::int64_t>(1, next - Now());
  timerId_ = plat::P().StartTimer(static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)), [this] {
    if (timerId_ != 0) plat::P().StopTimer(timerId_);
    timerId_ = 0;
    timerAt_ = kNever;
    OnTimer();
  });
}

// ---- Broadcasts -------------------------------------------------------------------------------

void HostServer::SendUsersList(int index) {
  Guard guard(*this);
  room_.SendUsersList(index);
  if (!draining_) Drain();
}
void HostServer::G_Next(const std::string& phase) {
  Guard guard(*this);
  room_.G_Next(phase);
  if (!draining_) Drain();
}
void HostServer::Says(int slot, const std::string& name, const std::string& text, const std::string& character) {
  Guard guard(*this);
  room_.Says(slot, name, text, character);
  if (!draining_) Drain();
}
void HostServer::BALLS(const std::string& payload) {
  Guard guard(*this);
  room_.BALLS(payload);
  if (!draining_) Drain();
}

// A send never lets events run: the socket keeps what it cannot write at once, so
// nothing is gained by pumping, and a handler that ran the host's events could find a
// whole game started inside it (the host's NEXT) while its broadcast is half done.
// A player who does not read is closed once too much waits for him: his departure
// is handled after the event in hand, as if his connection had ended.
void HostServer::SendRaw(int slot, const std::string& bytes) {
  if (shut_ || slot < 1 || slot > kTableRows || !links_[slot]) return;
  Link& link = *links_[slot];
  if (link.stuck || !link.conn->IsConnected()) return;
  link.conn->Send(bytes);
  if (link.conn->QueuedBytes() > kMaxQueuedBytes) {
    link.stuck = true;
    queue_.push_back(Pending{slot, link.id, true, {}});
  }
}

void HostServer::CloseLink(int slot) {
  if (slot < 1 || slot > kTableRows || !links_[slot]) return;
  std::unique_ptr<Link> link = std::move(links_[slot]);
  link->conn->Close();
  retired_.push_back(std::move(link->conn));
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
