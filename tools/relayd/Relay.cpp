#include "Relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <queue>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/HttpRequest.h"
#include "net/Protocol.h"
#include "net/Room.h"
#include "net/WebSocket.h"

namespace relay {

namespace {

using net::kNever;

std::int64_t NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One read takes at most this much; a connection whose lines wait for its rate holds
// no more than one read of them.
constexpr std::size_t kReadChunk = 16 * 1024;
// A copy that names its room does so in its first line, sent the moment it is connected.
constexpr std::int64_t kFirstLineMs = 500;
// A browser sends its whole request head at once.
constexpr std::int64_t kHttpHeadMs = 10000;
// An answered web request or a file that makes no progress for this long is closed.
constexpr std::int64_t kHttpStallMs = 30000;
// A refused connection is kept this long at most to let its REFUSE line arrive whole.
constexpr std::int64_t kLingerMs = 1000;
constexpr std::size_t kFileChunk = 256 * 1024;
// Bytes waiting for a player beyond this are pushed to the socket at once instead of
// at the end of the round.
constexpr std::size_t kEarlyFlushBytes = 64 * 1024;
constexpr std::size_t kKeepCapacity = 16 * 1024;

void Release(std::string& s) {
  if (s.empty() && s.capacity() > kKeepCapacity) std::string().swap(s);
}

enum class Kind {
  Knocking,      // a new connection: game lines or an HTTP request?
  WebKnocking,   // a web copy whose first line (its room) is awaited
  Player,        // seated in a room
  Http,          // an answered request, its answer on the way
  Status,        // a request on the status port
  Leaving,       // refused: its REFUSE line on the way, then closed
  Dead,
};

struct RoomEntry;

struct Conn {
  std::uint64_t serial = 0;
  int fd = -1;
  Kind kind = Kind::Knocking;
  bool web = false;
  std::string ip;
  int port = 0;
  std::string in;          // received bytes not handled yet: a request head or the line stream
  std::string out;         // bytes for the socket
  std::size_t outAt = 0;
  std::string webOut;      // line bytes for a web copy: one message per round
  net::ws::FrameDecoder frames;
  RoomEntry* room = nullptr;
  int slot = 0;
  std::int64_t acceptedAt = 0, lastInputAt = 0;
  std::int64_t deadline = kNever;   // of its kind: the first line, the request head, the linger
  double tokens = 0;
  std::int64_t tokensAt = 0;
  bool paused = false;       // reading stops until the rate allows more lines
  bool dirty = false;        // has bytes to write this round
  bool stuck = false;        // more waits for it than it may hold: its departure is on the way
  bool shutWrite = false;    // the write side is shut once everything is out
  bool writeShut = false;
  bool closeAfterWrite = false;
  std::uint32_t events = 0;
  int fileFd = -1;
  off_t fileAt = 0, fileEnd = 0;
  std::int64_t timerAt = kNever;

  std::size_t Queued() const { return out.size() - outAt + webOut.size(); }
};

struct RoomEntry {
  std::uint64_t serial = 0;
  std::string code;
  bool isPublic = false;
  std::unique_ptr<net::Room> room;
  std::array<Conn*, net::kPlayerSlots + 1> slots{};
  unsigned dirtyRows = 0;
  int loggedCount = 0;
  std::int64_t timerAt = kNever;
  std::int64_t createdAt = 0;
};

struct Timer {
  std::int64_t when;
  std::uint64_t serial;
  bool room;
  bool operator>(const Timer& o) const { return when > o.when; }
};

const char* const kColumnNames[net::kTableColumns] = {"NO", "NAME", "PORT", "MSG", "IP", "COMMAND", "DATA", "TMP"};

}  // namespace

class Server {
 public:
  Server(Options options, Log& log) : opt_(std::move(options)), log_(log) {
    std::random_device seed;
    codes_.seed(seed());
  }
  ~Server() { CloseEverything(); }

  bool Open();
  int Port() const { return port_; }
  int StatusPort() const { return statusPort_; }
  void Run();

 private:
  // Sockets.
  int OpenListener(const std::string& address, int port, int& bound);
  void AcceptAll(int listenFd, bool status, std::int64_t now);
  void OnEvent(Conn* c, std::uint32_t events, std::int64_t now);
  void Read(Conn* c, std::int64_t now);
  void Received(Conn* c, std::string_view bytes, std::int64_t now);
  void Watch(Conn* c);
  void Kill(Conn* c);
  void Queue(Conn* c, std::string_view bytes);
  void QueueLines(Conn* c, const std::string& bytes);
  void Flush(Conn* c, std::int64_t now);
  void WriteOut(Conn* c, std::int64_t now);
  void CloseEverything();

  // What a new connection is.
  void Knock(Conn* c, bool deadlineReached, std::int64_t now);
  void ChooseRoom(Conn* c, bool deadlineReached, std::int64_t now);
  void AnswerHttp(Conn* c, const net::http::Request& request, std::size_t headBytes, std::int64_t now);
  void ServeFile(Conn* c, const net::http::Request& request);
  void Answer(Conn* c, const std::string& response, std::int64_t now);
  void AnswerStatus(Conn* c, std::int64_t now);
  std::string StatusText(std::int64_t now) const;

  // Rooms.
  void Seat(Conn* c, const std::string* code, std::int64_t now);
  void Refuse(Conn* c, const char* reason, std::int64_t now);
  RoomEntry* MakeRoom(const std::string& code, bool isPublic, std::int64_t now);
  net::Room::Hooks HooksFor(RoomEntry* e);
  void AfterRoomEvent(RoomEntry* e, std::int64_t now);
  void ForgetRoom(RoomEntry* e);
  void LogRows(RoomEntry* e);
  std::string NewCode();
  void PlayLines(Conn* c, std::int64_t now);
  void Leave(Conn* c, std::int64_t now);
  void LeaveStuck(std::int64_t now);
  RoomEntry* DropStuck(Conn* s, std::int64_t now);

  // Time.
  std::int64_t ConnDeadline(const Conn* c) const;
  void Schedule(Conn* c);
  void Schedule(RoomEntry* e);
  void RunTimers(std::int64_t now);
  void ConnTimer(Conn* c, std::int64_t now);
  void Refill(Conn* c, std::int64_t now) const;

  // A line of the log; with --quiet only the start and the end are logged.
  void Say(const std::string& line) {
    if (!opt_.quiet) log_.Line(line);
  }
  void SayAlways(const std::string& line) { log_.Line(line); }

  Options opt_;
  Log& log_;
  int epoll_ = -1, listen_ = -1, statusListen_ = -1, signals_ = -1;
  int port_ = 0, statusPort_ = 0;
  std::string webRootReal_;
  bool stop_ = false;

  std::uint64_t nextSerial_ = 1;
  std::unordered_map<std::uint64_t, std::unique_ptr<Conn>> conns_;
  std::vector<std::unique_ptr<Conn>> graveyard_;
  std::vector<Conn*> dirty_;
  std::vector<Conn*> stuck_;
  std::unordered_map<std::string, std::unique_ptr<RoomEntry>> rooms_;
  std::unordered_map<std::uint64_t, RoomEntry*> roomsBySerial_;
  std::vector<RoomEntry*> publicRooms_;   // in the order they were made
  std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
  std::mt19937 codes_;
  std::vector<char> buffer_ = std::vector<char>(kReadChunk);   // the one receive buffer

  // Figures.
  std::uint64_t accepted_ = 0, linesIn_ = 0, linesOut_ = 0, roomsMade_ = 0, webUpgrades_ = 0, files_ = 0;
  std::uint64_t refusedFull_ = 0, refusedStarted_ = 0, refusedBadRoom_ = 0, refusedBusy_ = 0;
  std::uint64_t droppedQueue_ = 0, droppedIdle_ = 0, droppedLine_ = 0, droppedWeb_ = 0;
  std::uint64_t droppedBarrierGone_ = 0, droppedSilentGone_ = 0, linesDroppedGone_ = 0;
  int webPlayers_ = 0;
  int leaving_ = 0;   // refused connections on their way out (not counted against the cap)
};

// ---- Opening and the loop ----------------------------------------------------------------------

int Server::OpenListener(const std::string& address, int port, int& bound) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4096) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  bound = ntohs(a.sin_port);
  return fd;
}

bool Server::Open() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return false;
  listen_ = OpenListener("0.0.0.0", opt_.port, port_);
  if (listen_ < 0) {
    std::fprintf(stderr, "relayd: port %d cannot be used (another program has it?)\n", opt_.port);
    return false;
  }
  if (opt_.statusPort >= 0) {
    statusListen_ = OpenListener(opt_.statusAddress, opt_.statusPort, statusPort_);
    if (statusListen_ < 0) {
      std::fprintf(stderr, "relayd: the status port %s:%d cannot be used\n", opt_.statusAddress.c_str(),
                   opt_.statusPort);
      return false;
    }
  }
  if (!opt_.webRoot.empty()) {
    char* real = ::realpath(opt_.webRoot.c_str(), nullptr);
    struct stat st{};
    if (real == nullptr || ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "relayd: the web folder %s cannot be read\n", opt_.webRoot.c_str());
      std::free(real);
      return false;
    }
    webRootReal_ = real;
    std::free(real);
  }
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  signals_ = ::signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
  auto add = [this](int fd, std::uint64_t tag) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = tag;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  };
  // Tags 0..2 are the three sockets of the relay itself; connections have serials from 16.
  nextSerial_ = 16;
  add(listen_, 0);
  if (statusListen_ >= 0) add(statusListen_, 1);
  if (signals_ >= 0) add(signals_, 2);
  return true;
}

void Server::Run() {
  SayAlways("listening on port " + std::to_string(port_));
  if (statusListen_ >= 0) SayAlways("status on port " + std::to_string(statusPort_));
  if (!webRootReal_.empty()) SayAlways("serving " + webRootReal_);
  std::vector<epoll_event> events(256);
  while (!stop_) {
    std::int64_t now = NowMs();
    int timeout = -1;
    if (!timers_.empty()) {
      std::int64_t wait = timers_.top().when - now;
      timeout = wait <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(wait, INT_MAX));
    }
    int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
    if (n < 0 && errno != EINTR) break;
    now = NowMs();
    for (int i = 0; i < n; ++i) {
      const std::uint64_t tag = events[i].data.u64;
      if (tag == 0) {
        AcceptAll(listen_, false, now);
      } else if (tag == 1) {
        AcceptAll(statusListen_, true, now);
      } else if (tag == 2) {
        signalfd_siginfo info{};
        while (::read(signals_, &info, sizeof info) == sizeof info) stop_ = true;
      } else {
        auto it = conns_.find(tag);
        if (it != conns_.end()) OnEvent(it->second.get(), events[i].events, now);
      }
    }
    RunTimers(now);
    // Everything this round produced goes out: one send per connection.
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
      Conn* c = dirty_[i];
      c->dirty = false;
      if (c->kind != Kind::Dead) Flush(c, now);
      LeaveStuck(now);
    }
    dirty_.clear();
    graveyard_.clear();
  }
  CloseEverything();
  SayAlways("stopped");
}

void Server::CloseEverything() {
  for (auto& [serial, c] : conns_) {
    if (c->fd >= 0) ::close(c->fd);
    c->fd = -1;
    if (c->fileFd >= 0) ::close(c->fileFd);
    c->fileFd = -1;
  }
  conns_.clear();
  graveyard_.clear();
  for (auto& [code, e] : rooms_) e->room->Abandon();
  rooms_.clear();
  roomsBySerial_.clear();
  publicRooms_.clear();
  for (int* fd : {&listen_, &statusListen_, &signals_, &epoll_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// ---- Connections ------------------------------------------------------------------------------

void Server::AcceptAll(int listenFd, bool status, std::int64_t now) {
  for (int i = 0; i < 256; ++i) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;   // nothing more waiting (or out of descriptors: the rest waits in the queue)
    }
    ++accepted_;
    if (static_cast<int>(conns_.size()) - leaving_ >= opt_.maxConnections) {
      // Told at once and closed: holding it would be what the cap is there to prevent.
      ++refusedBusy_;
      const std::string line = net::RefuseLine(net::kRefuseBusy) + kCrLf;
      ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A peer whose machine or path has gone is noticed in about a minute.
    int idle = 30, interval = 10, count = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);

    auto conn = std::make_unique<Conn>();
    Conn* c = conn.get();
    c->serial = nextSerial_++;
    c->fd = fd;
    c->kind = status ? Kind::Status : Kind::Knocking;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    c->ip = text;
    c->port = ntohs(peer.sin_port);
    c->acceptedAt = c->lastInputAt = now;
    c->deadline = now + (status ? kHttpHeadMs : kFirstLineMs);
    conns_.emplace(c->serial, std::move(conn));
    c->events = EPOLLIN;
    epoll_event ev{};
    ev.events = c->events;
    ev.data.u64 = c->serial;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    Schedule(c);
  }
}

void Server::OnEvent(Conn* c, std::uint32_t events, std::int64_t now) {
  if ((events & EPOLLOUT) && c->kind != Kind::Dead) {
    WriteOut(c, now);
    LeaveStuck(now);
  }
  if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) && c->kind != Kind::Dead && !c->paused) Read(c, now);
}

// Players whose connection failed while their room was busy, or who stopped reading,
// leave now, as if their connection had ended.
void Server::LeaveStuck(std::int64_t now) {
  while (!stuck_.empty()) {
    Conn* s = stuck_.back();
    stuck_.pop_back();
    if (RoomEntry* r = DropStuck(s, now)) AfterRoomEvent(r, now);
  }
}

// One player who stopped reading leaves his room; the room, or null when he is in none.
RoomEntry* Server::DropStuck(Conn* s, std::int64_t now) {
  if (s->kind != Kind::Player || !s->room) return nullptr;
  ++droppedQueue_;
  RoomEntry* r = s->room;
  r->room->Leave(s->slot, now);
  return r;
}

void Server::Read(Conn* c, std::int64_t now) {
  ssize_t n;
  do {
    n = ::recv(c->fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    Leave(c, now);   // closed by the peer, or failed
    return;
  }
  c->lastInputAt = now;
  const std::string_view bytes(buffer_.data(), static_cast<std::size_t>(n));
  if (c->kind == Kind::Leaving || c->kind == Kind::Http) return;   // read and forgotten
  if (!c->web) {
    Received(c, bytes, now);
    return;
  }
  // A web copy: the line stream is inside its frames.
  std::string_view rest = bytes;
  while (c->kind != Kind::Dead) {
    std::string data;
    std::size_t used = 0;
    net::ws::FrameDecoder::Result r = c->frames.Feed(rest, data, used);
    rest.remove_prefix(used);
    if (!data.empty()) Received(c, data, now);
    if (c->kind == Kind::Dead) return;
    if (r == net::ws::FrameDecoder::Result::Ok) return;
    if (r == net::ws::FrameDecoder::Result::Ping) {
      Queue(c, net::ws::EncodeFrame(net::ws::kPong, c->frames.ControlPayload()));
      continue;
    }
    // The page closes, or sent what no page sends: a close frame, then it leaves.
    if (r == net::ws::FrameDecoder::Result::Error) ++droppedWeb_;
    Flush(c, now);
    Queue(c, net::ws::EncodeClose(r == net::ws::FrameDecoder::Result::Close ? net::ws::kCloseNormal
                                                                           : c->frames.CloseCode()));
    WriteOut(c, now);
    Leave(c, now);
    return;
  }
}

// Bytes of the line stream (or of a request head) as they arrive.
void Server::Received(Conn* c, std::string_view bytes, std::int64_t now) {
  switch (c->kind) {
    case Kind::Knocking:
    case Kind::WebKnocking:
      c->in.append(bytes.data(), bytes.size());
      Knock(c, false, now);
      break;
    case Kind::Player:
      c->in.append(bytes.data(), bytes.size());
      PlayLines(c, now);
      break;
    case Kind::Status:
      c->in.append(bytes.data(), bytes.size());
      if (c->in.find("\r\n\r\n") != std::string::npos || c->in.size() > net::http::kMaxHeadBytes) AnswerStatus(c, now);
      break;
    default:
      break;
  }
}

void Server::Watch(Conn* c) {
  if (c->kind == Kind::Dead) return;
  std::uint32_t want = 0;
  if (!c->paused) want |= EPOLLIN;
  if (c->outAt < c->out.size() || c->fileFd >= 0) want |= EPOLLOUT;
  if (want == c->events) return;
  c->events = want;
  epoll_event ev{};
  ev.events = want;
  ev.data.u64 = c->serial;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c->fd, &ev);
}

// Closes a connection at once. Its events are known by its serial, never by its
// descriptor, so an event of this round cannot meet another connection that is given
// the same descriptor; the object itself lives until the end of the round.
void Server::Kill(Conn* c) {
  if (c->kind == Kind::Dead) return;
  if (c->kind == Kind::Player && c->room) {
    // A seated player leaves through his room, which then closes him.
    Leave(c, NowMs());
    return;
  }
  if (c->web && c->kind == Kind::Player) --webPlayers_;
  if (c->kind == Kind::Leaving) --leaving_;
  c->kind = Kind::Dead;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
  ::close(c->fd);
  if (c->fileFd >= 0) ::close(c->fileFd);
  c->fileFd = -1;
  auto it = conns_.find(c->serial);
  if (it != conns_.end()) {
    graveyard_.push_back(std::move(it->second));
    conns_.erase(it);
  }
}

void Server::Queue(Conn* c, std::string_view bytes) {
  if (c->kind == Kind::Dead) return;
  c->out.append(bytes.data(), bytes.size());
  if (!c->dirty) {
    c->dirty = true;
    dirty_.push_back(c);
  }
}

// Lines from a room: a web copy gets this round's lines as one message.
void Server::QueueLines(Conn* c, const std::string& bytes) {
  if (c->kind == Kind::Dead || c->stuck) return;
  ++linesOut_;
  if (c->web) {
    c->webOut += bytes;
    if (!c->dirty) {
      c->dirty = true;
      dirty_.push_back(c);
    }
  } else {
    Queue(c, bytes);
  }
  if (c->Queued() > kEarlyFlushBytes) Flush(c, NowMs());
  if (c->Queued() > opt_.maxQueuedBytes && c->kind == Kind::Player) {
    c->stuck = true;
    stuck_.push_back(c);
  }
}

void Server::Flush(Conn* c, std::int64_t now) {
  if (c->kind == Kind::Dead) return;
  if (c->web && !c->webOut.empty()) {
    c->out += net::ws::EncodeFrame(net::ws::kBinary, c->webOut);
    c->webOut.clear();
    Release(c->webOut);
  }
  WriteOut(c, now);
}

void Server::WriteOut(Conn* c, std::int64_t now) {
  if (c->outAt < c->out.size()) {
    ssize_t n;
    do {
      n = ::send(c->fd, c->out.data() + c->outAt, c->out.size() - c->outAt, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // The connection has failed. A player's departure may be due in the middle of
      // his room's broadcast: it is handled right after it.
      c->out.clear();
      c->outAt = 0;
      c->webOut.clear();
      if (c->kind == Kind::Player && c->room) {
        if (!c->stuck) {
          c->stuck = true;
          stuck_.push_back(c);
        }
      } else {
        Kill(c);
      }
      return;
    }
    if (n > 0) {
      c->outAt += static_cast<std::size_t>(n);
      if (c->kind == Kind::Http) c->deadline = now + kHttpStallMs;
    }
    if (c->outAt == c->out.size()) {
      c->out.clear();
      c->outAt = 0;
      Release(c->out);
    } else if (c->outAt > c->out.size() / 2) {
      c->out.erase(0, c->outAt);
      c->outAt = 0;
    }
  }
  if (c->outAt == c->out.size() && c->fileFd >= 0) {
    off_t at = c->fileAt;
    ssize_t n = ::sendfile(c->fd, c->fileFd, &at, static_cast<std::size_t>(std::min<off_t>(kFileChunk, c->fileEnd - at)));
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      Kill(c);
      return;
    }
    if (n > 0) {
      c->fileAt = at;
      c->deadline = now + kHttpStallMs;
      Schedule(c);
    }
    if (c->fileAt >= c->fileEnd || n == 0) {
      ::close(c->fileFd);
      c->fileFd = -1;
    }
  }
  if (c->outAt == c->out.size() && c->fileFd < 0) {
    if (c->closeAfterWrite) {
      Kill(c);
      return;
    }
    if (c->shutWrite && !c->writeShut) {
      // Everything is out; the peer sees the end, and its own close ends ours.
      ::shutdown(c->fd, SHUT_WR);
      c->writeShut = true;
    }
  }
  Watch(c);
}

// ---- What a new connection is ---------------------------------------------------------------------

void Server::Knock(Conn* c, bool deadlineReached, std::int64_t now) {
  if (c->kind == Kind::Knocking && net::http::MayBeRequestLine(c->in)) {
    if (c->in.empty()) {
      // An old copy without a name says nothing before it is welcomed.
      if (deadlineReached) ChooseRoom(c, true, now);
      return;
    }
    net::http::Request request;
    std::size_t headBytes = 0;
    switch (net::http::ParseRequest(c->in, request, headBytes)) {
      case net::http::Parse::Done:
        AnswerHttp(c, request, headBytes, now);
        return;
      case net::http::Parse::NeedMore:
        if (now >= c->acceptedAt + kHttpHeadMs) {
          Kill(c);
        } else if (c->deadline < c->acceptedAt + kHttpHeadMs) {
          c->deadline = c->acceptedAt + kHttpHeadMs;
          Schedule(c);
        }
        return;
      case net::http::Parse::Bad:
        // Not a request after all: a request line's first word was a line of the game.
        break;
      case net::http::Parse::TooLarge:
        Answer(c, net::http::SimpleResponse(431, "Request Header Fields Too Large"), now);
        return;
    }
  }
  ChooseRoom(c, deadlineReached, now);
}

// The first line of a copy of the game names its room, or it goes to a public one.
void Server::ChooseRoom(Conn* c, bool deadlineReached, std::int64_t now) {
  std::size_t at = 0;
  for (;;) {
    std::size_t end = c->in.find("\r\n", at);
    if (end == std::string::npos) break;
    if (end == at) {   // empty lines say nothing
      at += 2;
      continue;
    }
    if (end - at > kMaxLineBytes) {
      ++droppedLine_;
      Kill(c);
      return;
    }
    const std::vector<std::string> t = SplitTokens(c->in.substr(at, end - at));
    if (!t.empty() && t[0] == "ROOM") {
      c->in.erase(0, end + 2);
      std::string code;
      if (t.size() < 2 || !net::NormalRoomCode(t[1], code)) {
        Refuse(c, net::kRefuseBadRoom, now);
        return;
      }
      Seat(c, &code, now);
    } else {
      Seat(c, nullptr, now);
    }
    return;
  }
  if (c->in.size() - at > kMaxLineBytes + 1) {
    ++droppedLine_;   // no copy of the game sends a line this long
    Kill(c);
    return;
  }
  if (deadlineReached) Seat(c, nullptr, now);
}

void Server::AnswerHttp(Conn* c, const net::http::Request& request, std::size_t headBytes, std::int64_t now) {
  using net::http::Route;
  switch (net::http::RouteOf(request)) {
    case Route::Play: {
      const std::string upgrade = net::http::UpgradeResponse(request);
      if (upgrade.empty()) {
        Answer(c, net::http::SimpleResponse(400, "Bad Request", "Sec-WebSocket-Version: 13\r\n"), now);
        return;
      }
      ++webUpgrades_;
      Queue(c, upgrade);
      c->web = true;
      c->kind = Kind::WebKnocking;
      c->deadline = now + kFirstLineMs;
      Schedule(c);
      std::string rest = c->in.substr(headBytes);
      c->in.clear();
      // Frames sent right behind the request are read as the next bytes would be.
      while (!rest.empty() && c->kind != Kind::Dead) {
        std::string data;
        std::size_t used = 0;
        auto r = c->frames.Feed(rest, data, used);
        rest.erase(0, used);
        if (!data.empty()) Received(c, data, now);
        if (r == net::ws::FrameDecoder::Result::Ok) break;
        if (r == net::ws::FrameDecoder::Result::Ping) {
          Queue(c, net::ws::EncodeFrame(net::ws::kPong, c->frames.ControlPayload()));
          continue;
        }
        Queue(c, net::ws::EncodeClose(net::ws::kCloseProtocolError));
        c->closeAfterWrite = true;
        break;
      }
      return;
    }
    case Route::WrongUpgrade:
      Answer(c, net::http::SimpleResponse(426, "Upgrade Required", "Upgrade: websocket\r\n"), now);
      return;
    case Route::BadMethod:
      Answer(c, net::http::SimpleResponse(405, "Method Not Allowed", "Allow: GET, HEAD\r\n"), now);
      return;
    case Route::NotFound:
      Answer(c, net::http::SimpleResponse(404, "Not Found"), now);
      return;
    case Route::File:
      ServeFile(c, request);
      c->kind = Kind::Http;
      c->shutWrite = true;
      c->in.clear();
      c->deadline = now + kHttpStallMs;
      Schedule(c);
      return;
  }
}

void Server::ServeFile(Conn* c, const net::http::Request& request) {
  const std::string relative = net::http::WebFilePath(request.target);
  if (webRootReal_.empty() || relative.empty()) {
    Queue(c, net::http::SimpleResponse(404, "Not Found"));
    return;
  }
  // The file must be inside the folder also after every link is followed.
  const std::string candidate = webRootReal_ + "/" + relative;
  char* real = ::realpath(candidate.c_str(), nullptr);
  const std::string resolved = real ? real : "";
  std::free(real);
  int fd = -1;
  struct stat st{};
  if (resolved.rfind(webRootReal_ + "/", 0) == 0) fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    Queue(c, net::http::SimpleResponse(404, "Not Found"));
    return;
  }
  ++files_;
  Queue(c, net::http::FileResponseHead(net::http::ContentTypeOf(relative), static_cast<std::size_t>(st.st_size)));
  if (request.method == "HEAD" || st.st_size == 0) {
    ::close(fd);
    return;
  }
  c->fileFd = fd;
  c->fileAt = 0;
  c->fileEnd = st.st_size;
}

void Server::Answer(Conn* c, const std::string& response, std::int64_t now) {
  Queue(c, response);
  c->kind = Kind::Http;
  c->shutWrite = true;
  c->in.clear();
  c->deadline = now + kHttpStallMs;
  Schedule(c);
}

void Server::AnswerStatus(Conn* c, std::int64_t now) {
  const std::string body = StatusText(now);
  Queue(c, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  c->kind = Kind::Http;
  c->shutWrite = true;
  c->in.clear();
  c->deadline = now + kHttpStallMs;
  Schedule(c);
}

std::string Server::StatusText(std::int64_t now) const {
  int players = 0, running = 0, publicRooms = 0;
  std::uint64_t linesDropped = linesDroppedGone_, atBarrier = droppedBarrierGone_, silent = droppedSilentGone_;
  for (const auto& [code, e] : rooms_) {
    players += e->room->OccupiedCount();
    running += e->room->Running(now) ? 1 : 0;
    publicRooms += e->isPublic ? 1 : 0;
    linesDropped += e->room->LinesDropped();
    atBarrier += e->room->DroppedAtBarrier();
    silent += e->room->DroppedUnintroduced();
  }
  std::string out;
  auto metric = [&out](const char* name, const char* type, const char* help, const std::string& samples) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + samples;
  };
  auto one = [](const char* name, std::uint64_t v) { return std::string(name) + " " + std::to_string(v) + "\n"; };
  metric("tarvelo_rooms", "gauge", "Rooms open now.", one("tarvelo_rooms", rooms_.size()));
  metric("tarvelo_rooms_public", "gauge", "Public rooms (for copies that name no room) open now.",
         one("tarvelo_rooms_public", static_cast<std::uint64_t>(publicRooms)));
  metric("tarvelo_rooms_playing", "gauge", "Rooms whose match is being played now.",
         one("tarvelo_rooms_playing", static_cast<std::uint64_t>(running)));
  metric("tarvelo_players", "gauge", "Players seated in rooms now.",
         one("tarvelo_players", static_cast<std::uint64_t>(players)));
  metric("tarvelo_web_players", "gauge", "Players connected over WebSocket now.",
         one("tarvelo_web_players", static_cast<std::uint64_t>(webPlayers_)));
  metric("tarvelo_connections", "gauge", "Open connections of every kind.", one("tarvelo_connections", conns_.size()));
  metric("tarvelo_connections_accepted_total", "counter", "Connections accepted.",
         one("tarvelo_connections_accepted_total", accepted_));
  metric("tarvelo_connections_refused_total", "counter", "Connections refused, by the reason they were told.",
         "tarvelo_connections_refused_total{reason=\"FULL\"} " + std::to_string(refusedFull_) +
             "\ntarvelo_connections_refused_total{reason=\"STARTED\"} " + std::to_string(refusedStarted_) +
             "\ntarvelo_connections_refused_total{reason=\"BADROOM\"} " + std::to_string(refusedBadRoom_) +
             "\ntarvelo_connections_refused_total{reason=\"BUSY\"} " + std::to_string(refusedBusy_) + "\n");
  metric("tarvelo_players_dropped_total", "counter", "Players closed by the relay, by the reason.",
         "tarvelo_players_dropped_total{reason=\"barrier\"} " + std::to_string(atBarrier) +
             "\ntarvelo_players_dropped_total{reason=\"silent\"} " + std::to_string(silent) +
             "\ntarvelo_players_dropped_total{reason=\"idle\"} " + std::to_string(droppedIdle_) +
             "\ntarvelo_players_dropped_total{reason=\"unread\"} " + std::to_string(droppedQueue_) +
             "\ntarvelo_players_dropped_total{reason=\"long_line\"} " + std::to_string(droppedLine_) +
             "\ntarvelo_players_dropped_total{reason=\"websocket\"} " + std::to_string(droppedWeb_) + "\n");
  metric("tarvelo_rooms_made_total", "counter", "Rooms made.", one("tarvelo_rooms_made_total", roomsMade_));
  metric("tarvelo_lines_received_total", "counter", "Lines received from players.",
         one("tarvelo_lines_received_total", linesIn_));
  metric("tarvelo_lines_relayed_total", "counter", "Lines sent to players.", one("tarvelo_lines_relayed_total", linesOut_));
  metric("tarvelo_lines_dropped_total", "counter", "Lines only a server may send, dropped when a player sent them.",
         one("tarvelo_lines_dropped_total", linesDropped));
  metric("tarvelo_web_upgrades_total", "counter", "WebSocket connections opened.",
         one("tarvelo_web_upgrades_total", webUpgrades_));
  metric("tarvelo_files_served_total", "counter", "Files of the web folder served.", one("tarvelo_files_served_total", files_));
  metric("tarvelo_log_lines_dropped_total", "counter", "Log lines dropped because the log was not read.",
         one("tarvelo_log_lines_dropped_total", log_.Dropped()));
  return out;
}

// ---- Rooms ---------------------------------------------------------------------------------------

std::string Server::NewCode() {
  const std::string_view alphabet = net::kRoomAlphabet;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (;;) {
    std::string code(net::kRoomCodeLength, ' ');
    for (char& ch : code) ch = alphabet[pick(codes_)];
    if (rooms_.find(code) == rooms_.end()) return code;
  }
}

net::Room::Hooks Server::HooksFor(RoomEntry* e) {
  net::Room::Hooks hooks;
  hooks.send = [this, e](int slot, const std::string& bytes) {
    if (slot >= 1 && slot <= net::kPlayerSlots && e->slots[slot]) QueueLines(e->slots[slot], bytes);
  };
  hooks.close = [this, e](int slot) {
    if (slot < 1 || slot > net::kPlayerSlots) return;
    Conn* c = e->slots[slot];
    e->slots[slot] = nullptr;
    if (!c) return;
    c->room = nullptr;
    c->slot = 0;
    Kill(c);
  };
  hooks.cellChanged = [e](int row, int, const std::string&) { e->dirtyRows |= 1u << row; };
  return hooks;
}

RoomEntry* Server::MakeRoom(const std::string& code, bool isPublic, std::int64_t now) {
  auto entry = std::make_unique<RoomEntry>();
  RoomEntry* e = entry.get();
  e->serial = nextSerial_++;
  e->code = code;
  e->isPublic = isPublic;
  e->createdAt = now;
  net::RoomTiming timing;
  timing.barrierBoundMs = static_cast<std::int64_t>(opt_.barrierSeconds) * 1000;
  timing.matchQuietMs = timing.barrierBoundMs + 15000;
  e->room = std::make_unique<net::Room>(HooksFor(e), code, timing);
  rooms_.emplace(code, std::move(entry));
  roomsBySerial_.emplace(e->serial, e);
  if (isPublic) publicRooms_.push_back(e);
  ++roomsMade_;
  Say("room " + code + " opened" + (isPublic ? " (public)" : ""));
  return e;
}

void Server::ForgetRoom(RoomEntry* e) {
  linesDroppedGone_ += e->room->LinesDropped();
  droppedBarrierGone_ += e->room->DroppedAtBarrier();
  droppedSilentGone_ += e->room->DroppedUnintroduced();
  Say("room " + e->code + " closed");
  if (e->isPublic) publicRooms_.erase(std::find(publicRooms_.begin(), publicRooms_.end(), e));
  roomsBySerial_.erase(e->serial);
  rooms_.erase(e->code);
}

void Server::Seat(Conn* c, const std::string* code, std::int64_t now) {
  RoomEntry* e = nullptr;
  if (code) {
    auto it = rooms_.find(*code);
    if (it != rooms_.end()) e = it->second.get();
  } else {
    for (RoomEntry* r : publicRooms_) {
      if (r->room->FirstFreeSlot() <= net::kPlayerSlots && !r->room->Running(now)) {
        e = r;
        break;
      }
    }
  }
  if (!e) {
    if (static_cast<int>(rooms_.size()) >= opt_.maxRooms) {
      Refuse(c, net::kRefuseBusy, now);
      return;
    }
    e = MakeRoom(code ? *code : NewCode(), code == nullptr, now);
  }
  const int slot = e->room->FirstFreeSlot();
  if (slot > net::kPlayerSlots) {
    Refuse(c, net::kRefuseFull, now);
    return;
  }
  if (e->room->Running(now)) {
    Refuse(c, net::kRefuseStarted, now);
    return;
  }
  e->slots[slot] = c;
  c->room = e;
  c->slot = slot;
  c->kind = Kind::Player;
  if (c->web) ++webPlayers_;
  c->deadline = kNever;
  c->tokens = opt_.lineBurst;
  c->tokensAt = now;
  c->lastInputAt = now;
  e->room->Join(slot, c->ip, c->port, now);
  AfterRoomEvent(e, now);
  if (c->kind == Kind::Player) {
    Schedule(c);
    PlayLines(c, now);   // what it sent before it was seated
  }
}

void Server::Refuse(Conn* c, const char* reason, std::int64_t now) {
  const std::string_view r = reason;
  if (r == net::kRefuseFull) ++refusedFull_;
  if (r == net::kRefuseStarted) ++refusedStarted_;
  if (r == net::kRefuseBadRoom) ++refusedBadRoom_;
  if (r == net::kRefuseBusy) ++refusedBusy_;
  const std::string line = net::RefuseLine(reason) + kCrLf;
  if (c->web) {
    Queue(c, net::ws::EncodeFrame(net::ws::kBinary, line));
    Queue(c, net::ws::EncodeClose(net::ws::kCloseNormal));
  } else {
    Queue(c, line);
  }
  // Closed once the line is out and the peer has closed too (or after a moment): closing
  // with its own first line unread would reset the connection, and the reset could
  // overtake the REFUSE line.
  c->kind = Kind::Leaving;
  ++leaving_;
  c->shutWrite = true;
  c->in.clear();
  c->deadline = now + kLingerMs;
  Schedule(c);
}

// After anything a room did: players who stopped reading leave, the table is logged,
// the room's next deadline is set, and an empty room is forgotten.
void Server::AfterRoomEvent(RoomEntry* e, std::int64_t now) {
  while (!stuck_.empty()) {
    Conn* s = stuck_.back();
    stuck_.pop_back();
    RoomEntry* r = DropStuck(s, now);
    if (r && r != e) AfterRoomEvent(r, now);
  }
  LogRows(e);
  Schedule(e);
  if (e->room->OccupiedCount() == 0) ForgetRoom(e);
}

void Server::LogRows(RoomEntry* e) {
  if (e->dirtyRows != 0 && !opt_.quiet) {
    for (int r = 1; r <= net::kTableRows; ++r) {
      if (!(e->dirtyRows & (1u << r))) continue;
      std::string line = "room " + e->code + " slot " + std::to_string(r) + ":";
      if (!e->room->Occupied(r)) {
        line += " free";
      } else {
        for (int c = 0; c < net::kTableColumns; ++c) {
          if (c == net::L_COMMAND) continue;   // never written
          line += std::string(" ") + kColumnNames[c] + "=" + e->room->Cell(r, c);
        }
      }
      Say(line);
    }
  }
  e->dirtyRows = 0;
  const int count = e->room->OccupiedCount();
  if (count != e->loggedCount) {
    e->loggedCount = count;
    Say("room " + e->code + ": " + e->room->Caption());
  }
}

void Server::Refill(Conn* c, std::int64_t now) const {
  if (now <= c->tokensAt) return;
  c->tokens = std::min<double>(opt_.lineBurst, c->tokens + static_cast<double>(now - c->tokensAt) * opt_.lineRate / 1000.0);
  c->tokensAt = now;
}

// Hands the complete lines a player has sent to his room, as many as his rate allows;
// the rest waits, and so does his socket.
void Server::PlayLines(Conn* c, std::int64_t now) {
  Refill(c, now);
  std::size_t at = 0;
  bool wait = false;
  while (c->kind == Kind::Player) {
    const std::size_t end = c->in.find("\r\n", at);
    if (end == std::string::npos) break;
    if (end - at > kMaxLineBytes) {
      ++droppedLine_;
      Leave(c, now);
      return;
    }
    if (c->tokens < 1) {
      wait = true;
      break;
    }
    c->tokens -= 1;
    const std::string raw = c->in.substr(at, end - at);
    at = end + 2;
    ++linesIn_;
    RoomEntry* e = c->room;
    e->room->Line(c->slot, raw, now);
    AfterRoomEvent(e, now);
  }
  if (c->kind != Kind::Player) return;
  c->in.erase(0, at);
  // A line that grows without end is not something any copy sends.
  const std::size_t waitingCr = !c->in.empty() && c->in.back() == '\r' ? 1 : 0;
  if (!wait && c->in.size() > kMaxLineBytes + waitingCr) {
    ++droppedLine_;
    Leave(c, now);
    return;
  }
  Release(c->in);
  if (wait != c->paused) {
    c->paused = wait;
    Watch(c);
  }
  if (wait) Schedule(c);
}

// A player's connection ended (or is ended): the room sees him go.
void Server::Leave(Conn* c, std::int64_t now) {
  if (c->kind == Kind::Dead) return;
  if (c->kind == Kind::Player && c->room) {
    RoomEntry* e = c->room;
    e->room->Leave(c->slot, now);
    AfterRoomEvent(e, now);
  }
  Kill(c);
}

// ---- Time ----------------------------------------------------------------------------------------

std::int64_t Server::ConnDeadline(const Conn* c) const {
  std::int64_t next = c->deadline;
  if (c->kind == Kind::Player) {
    if (opt_.idleSeconds > 0) next = std::min(next, c->lastInputAt + static_cast<std::int64_t>(opt_.idleSeconds) * 1000);
    if (c->paused) {
      const double need = 1.0 - c->tokens;
      next = std::min(next, c->tokensAt + static_cast<std::int64_t>(need * 1000.0 / opt_.lineRate) + 1);
    }
  }
  return next;
}

void Server::Schedule(Conn* c) {
  if (c->kind == Kind::Dead) return;
  const std::int64_t when = ConnDeadline(c);
  if (when < c->timerAt) {
    c->timerAt = when;
    timers_.push(Timer{when, c->serial, false});
  }
}

void Server::Schedule(RoomEntry* e) {
  const std::int64_t when = e->room->NextDeadline();
  if (when < e->timerAt) {
    e->timerAt = when;
    timers_.push(Timer{when, e->serial, true});
  }
}

void Server::RunTimers(std::int64_t now) {
  while (!timers_.empty() && timers_.top().when <= now) {
    const Timer t = timers_.top();
    timers_.pop();
    if (t.room) {
      auto it = roomsBySerial_.find(t.serial);
      if (it == roomsBySerial_.end() || it->second->timerAt != t.when) continue;
      RoomEntry* e = it->second;
      e->timerAt = kNever;
      e->room->Tick(now);
      AfterRoomEvent(e, now);
    } else {
      auto it = conns_.find(t.serial);
      if (it == conns_.end() || it->second->timerAt != t.when) continue;
      Conn* c = it->second.get();
      c->timerAt = kNever;
      ConnTimer(c, now);
      Schedule(c);
    }
  }
}

void Server::ConnTimer(Conn* c, std::int64_t now) {
  switch (c->kind) {
    case Kind::Knocking:
    case Kind::WebKnocking:
      if (now >= c->deadline) Knock(c, true, now);
      break;
    case Kind::Player:
      if (opt_.idleSeconds > 0 && now >= c->lastInputAt + static_cast<std::int64_t>(opt_.idleSeconds) * 1000) {
        ++droppedIdle_;
        Leave(c, now);
        return;
      }
      if (c->paused) PlayLines(c, now);
      break;
    case Kind::Http:
    case Kind::Status:
    case Kind::Leaving:
      if (now >= c->deadline) Kill(c);
      break;
    case Kind::Dead:
      break;
  }
}

// ---- Relay -------------------------------------------------------------------------------------------

Relay::Relay(Options options, Log& log) : server_(std::make_unique<Server>(std::move(options), log)) {}
Relay::~Relay() = default;
bool Relay::Open() { return server_->Open(); }
int Relay::Port() const { return server_->Port(); }
int Relay::StatusPort() const { return server_->StatusPort(); }
void Relay::Run() { server_->Run(); }

}  // namespace relay
