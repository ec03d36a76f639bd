/*
 * Sockets register with a shared SocketHub, which polls their descriptors and hands readiness to
 * each socket's OnReady; that turns it into queued events, and Deliver later raises them through
 * Dispatch. A connection connects without blocking, buffers unsent output until poll reports room,
 * and turns reads into data or close events. A listener accepts every waiting connection into a
 * request event that carries its descriptor. While the handler runs, Accept or Refuse can take
 * that descriptor; if neither does, it is closed. Unregistering a socket drops its events that
 * were not yet raised.
 */
#include "platform/headless/HeadlessSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace plat::headless {

namespace {

// A burst of players knocking at once is queued, not left hanging.
constexpr int kListenBacklog = 1024;

std::string ErrorText(int err) { return std::strerror(err); }

void SetNoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Probes a silent peer: a machine or path that has gone is noticed in about a minute.
void SetKeepAlive(int fd) {
  // Probing starts after 30 idle seconds and sends 3 probes 10 seconds apart, so 30 + 3×10 = 60
  // seconds pass before the peer is given up.
  int on = 1, idle = 30, interval = 10, count = 3;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

std::string DottedIp(const sockaddr_in& a) {
  // The buffer starts zeroed, so if inet_ntop fails the result is an empty string.
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

}  // namespace

// ---- SocketHub --------------------------------------------------------------------------------

SocketHub::~SocketHub() {
  // Only request events carry a descriptor (fd >= 0); the queue owns it until a listener takes it.
  for (auto& e : queue_)
    if (e.fd >= 0) ::close(e.fd);
}

int SocketHub::Register(HubSocket* socket) {
  // Ids start at 1 and are never reused, so 0 can mean "not registered" in the sockets' id_
  // fields.
  int id = nextId_++;
  sockets_[id] = socket;
  return id;
}

void SocketHub::Unregister(int id) {
  sockets_.erase(id);
  // A request that was never raised is closed with its listener.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->id == id) {
      if (it->fd >= 0) ::close(it->fd);
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SocketHub::HasOpenSockets() const {
  for (auto& [id, s] : sockets_)
    if (s->Fd() >= 0) return true;
  return false;
}

bool SocketHub::Poll(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (auto& [id, s] : sockets_) {
    short interest = s->Interest();
    // A socket without a descriptor, or one that wants nothing, is not watched at all.
    if (s->Fd() < 0 || interest == 0) continue;
    fds.push_back(pollfd{s->Fd(), interest, 0});
    ids.push_back(id);
  }
  if (fds.empty()) {
    // With nothing to watch, the caller still waits out its timeout, so a waiting loop does not
    // spin. A negative timeout does not sleep here.
    if (timeoutMs > 0) ::poll(nullptr, 0, timeoutMs);
    return false;
  }
  int n;
  do {
    // A negative timeout is clamped to 0, so Poll never blocks indefinitely; a poll interrupted by
    // a signal is retried.
    n = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  size_t before = queue_.size();
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto it = sockets_.find(ids[i]);
    // The event is handed over only if the id is still registered and still owns the descriptor
    // that was polled.
    if (it != sockets_.end() && it->second->Fd() == fds[i].fd) it->second->OnReady(fds[i].revents);
  }
  // A socket that was ready but queued nothing, for example one that only flushed output, does not
  // count.
  return queue_.size() != before;
}

int SocketHub::Deliver() {
  // Only the events queued before this call are raised. Events queued by callbacks wait for the
  // next Deliver, while a nested Deliver keeps taking from the same front, so one socket's events
  // keep their order.
  size_t budget = queue_.size();
  int delivered = 0;
  while (budget-- > 0 && !queue_.empty()) {
    Event e = std::move(queue_.front());
    queue_.pop_front();
    // A close goes back to the end of the queue twice and is raised on the third Deliver: held 0
    // becomes 1, then 1 becomes 2, then it is dispatched. It is counted as delivered so the caller
    // sees progress.
    if (lateClose_ && e.kind == Kind::Close && e.held < 2) {
      ++e.held;
      queue_.push_back(std::move(e));
      ++delivered;
      continue;
    }
    auto it = sockets_.find(e.id);
    // The event's socket is gone, so the event is dropped, and any accepted descriptor it carried
    // is closed.
    if (it == sockets_.end()) {
      if (e.fd >= 0) ::close(e.fd);
      continue;
    }
    ++delivered;
    it->second->Dispatch(e);  // may destroy the socket; nothing of it is used afterwards
  }
  return delivered;
}

// ---- PosixConnection --------------------------------------------------------------------------

PosixConnection::PosixConnection(std::shared_ptr<SocketHub> hub) : hub_(std::move(hub)) {}

PosixConnection::PosixConnection(std::shared_ptr<SocketHub> hub, int acceptedFd) : hub_(std::move(hub)) {
  fd_ = acceptedFd;
  state_ = State::Connected;
  SetNoDelay(fd_);
  SetKeepAlive(fd_);
  // Fills in both addresses at once, since no connect event will ever come for an accepted
  // connection.
  ReadAddresses();
  id_ = hub_->Register(this);
}

PosixConnection::~PosixConnection() { Close(); }

void PosixConnection::ReleaseFd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void PosixConnection::ReadAddresses() {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0 && a.sin_family == AF_INET) {
    remoteIp_ = DottedIp(a);
    remotePort_ = ntohs(a.sin_port);
  }
  // getpeername may have shortened len, so it is reset before getsockname.
  len = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0 && a.sin_family == AF_INET)
    localIp_ = DottedIp(a);
}

void PosixConnection::Connect(const std::string& host, int port) {
  Close();
  // Registered before the lookup, so even a failed lookup can be reported as a queued error event.
  id_ = hub_->Register(this);
  remotePort_ = port;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  // A port such as 0 or 70000 is refused as EAI_SERVICE without asking the resolver.
  int rc = (port <= 0 || port > 65535) ? EAI_SERVICE : ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0 || found == nullptr) {
    state_ = State::Failed;
    hub_->Queue({id_, SocketHub::Kind::Error, rc != 0 ? ::gai_strerror(rc) : "host not found", -1});
    return;
  }
  sockaddr_in target{};
  // The AF_INET hint makes the first result an IPv4 address; only that one is tried.
  std::memcpy(&target, found->ai_addr, sizeof target);
  ::freeaddrinfo(found);
  remoteIp_ = DottedIp(target);
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    Fail(ErrorText(errno));
    return;
  }
  SetNoDelay(fd_);
  state_ = State::Connecting;
  // The socket is non-blocking, so connect normally returns EINPROGRESS, and the result is read
  // later in OnReady.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
    Fail(ErrorText(errno));
    return;
  }
  // Even an at-once success is reported through the event loop: the poll sees the
  // socket writable and raises the connect event there.
}

void PosixConnection::Fail(const std::string& description) {
  ReleaseFd();
  out_.clear();
  state_ = State::Failed;
  // An error is only queued while the connection is registered.
  if (id_ != 0) hub_->Queue({id_, SocketHub::Kind::Error, description, -1});
}

bool PosixConnection::Send(const std::string& bytes) {
  if (state_ != State::Connected) return false;
  out_ += bytes;
  Flush();
  // Returns false when a write error during the flush failed the connection; bytes that did not
  // fit stay in out_ and make Interest add POLLOUT.
  return state_ == State::Connected;
}

void PosixConnection::Flush() {
  while (!out_.empty() && fd_ >= 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE signal.
    ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;  // the rest goes when the poll sees room
    } else {
      Fail(ErrorText(n < 0 ? errno : EPIPE));
      return;
    }
  }
}

void PosixConnection::Close() {
  // Pending output gets one non-blocking attempt; whatever does not fit is discarded below.
  if (fd_ >= 0 && state_ == State::Connected && !out_.empty()) Flush();
  ReleaseFd();
  out_.clear();
  if (id_ != 0) hub_->Unregister(id_);  // drops the events not yet raised: no Close for our own close
  id_ = 0;
  state_ = State::Idle;
}

short PosixConnection::Interest() const {
  switch (state_) {
    case State::Connecting:
      return POLLOUT;
    case State::Connected:
      return static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT));
    default:
      return 0;
  }
}

void PosixConnection::OnReady(short revents) {
  if (state_ == State::Connecting) {
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR holds the outcome of the non-blocking connect.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    // An error or invalid-descriptor flag with no recorded error still counts as a refused
    // connection.
    if (err == 0 && (revents & (POLLERR | POLLNVAL))) err = ECONNREFUSED;
    if (err != 0) {
      Fail(ErrorText(err));
      return;
    }
    state_ = State::Connected;
    ReadAddresses();
    hub_->Queue({id_, SocketHub::Kind::Connect, {}, -1});
    return;
  }
  if (state_ != State::Connected) return;
  if (revents & POLLOUT) Flush();
  // The flush above may have failed the connection.
  if (state_ != State::Connected) return;
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    // One receive buffer for every read: only what arrived is copied into the event.
    static std::vector<char> buf;
    // The buffer is shared by every connection and only ever grows. Each recv takes at most
    // ReadChunk bytes: with a chunk of 4 and 10 bytes waiting, one event gets 4 bytes, and the
    // rest is reported ready on later polls.
    if (buf.size() < hub_->ReadChunk()) buf.resize(hub_->ReadChunk());
    ssize_t n;
    do {
      n = ::recv(fd_, buf.data(), hub_->ReadChunk(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      hub_->Queue({id_, SocketHub::Kind::Data, std::string(buf.data(), static_cast<size_t>(n)), -1});
    } else if (n == 0) {
      // Zero means the peer closed. IsConnected turns false at once, even when the close event is
      // held back.
      ReleaseFd();
      out_.clear();
      state_ = State::PeerClosed;
      hub_->Queue({id_, SocketHub::Kind::Close, {}, -1});
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      Fail(ErrorText(errno));
    }
  }
}

void PosixConnection::Dispatch(SocketHub::Event& event) {
  switch (event.kind) {
    case SocketHub::Kind::Connect:
      // The handler is copied before the call, so it may replace the callback or destroy the
      // connection while it runs.
      if (auto f = onConnect) f();
      break;
    case SocketHub::Kind::Data:
      if (auto f = onData) f(event.bytes);
      break;
    case SocketHub::Kind::Close:
      if (auto f = onClose) f();
      break;
    case SocketHub::Kind::Error:
      if (auto f = onError) f(event.bytes);
      break;
    case SocketHub::Kind::Request:
      break;
  }
}

// ---- PosixListener ----------------------------------------------------------------------------

PosixListener::PosixListener(std::shared_ptr<SocketHub> hub) : hub_(std::move(hub)) {}

PosixListener::~PosixListener() {
  *alive_ = false;
  Close();
}

bool PosixListener::Listen(int port) {
  Close();
  // Port 0 is accepted: the system picks a port, and getsockname reads it back into port_.
  if (port < 0 || port > 65535) return false;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, kListenBacklog) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  socklen_t len = sizeof a;
  port_ = ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : port;
  // Registered only once the listener really listens.
  id_ = hub_->Register(this);
  return true;
}

void PosixListener::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (id_ != 0) hub_->Unregister(id_);
  id_ = 0;
}

short PosixListener::Interest() const { return fd_ >= 0 ? POLLIN : 0; }

void PosixListener::OnReady(short) {
  for (;;) {
    // Accepts until the backlog is empty, since one readiness report may stand for several waiting
    // connections.
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // A connection that went away before it was accepted is skipped.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    hub_->Queue({id_, SocketHub::Kind::Request, {}, fd});
  }
}

void PosixListener::Dispatch(SocketHub::Event& event) {
  int request = event.fd;
  // The descriptor now belongs to this call, so the hub will not close it.
  event.fd = -1;
  int* outer = request_;
  // request_ points at this call's local variable. The outer value is restored afterwards, so a
  // request raised by a nested event loop inside the handler does not disturb this one.
  request_ = &request;
  // This copy of the flag outlives the listener if the handler destroys it.
  std::shared_ptr<bool> alive = alive_;
  if (auto f = onConnectionRequest) f();
  // The handler may have destroyed the listener; nothing of it is used unless it lives.
  if (request >= 0) ::close(request);  // left alone: refused
  if (*alive) request_ = outer;
}

std::unique_ptr<TcpConnection> PosixListener::Accept() {
  // Outside a request handler, or once the request has been taken or refused, there is nothing to
  // accept.
  if (request_ == nullptr || *request_ < 0) return nullptr;
  int fd = *request_;
  *request_ = -1;
  return std::make_unique<PosixConnection>(hub_, fd);
}

void PosixListener::Refuse() {
  if (request_ == nullptr || *request_ < 0) return;
  ::close(*request_);
  *request_ = -1;
}

}  // namespace plat::headless
