/*
 * Talks to the relay over one non-blocking loopback TCP socket with Nagle's delay off. Outgoing
 * lines are encoded and followed by a blank CRLF line. Incoming bytes go to raw and to pending,
 * where Poll cuts, decodes and keeps each complete non-empty line. gone turns true on end of
 * stream or a read error, and the Wait methods poll in steps of at most 50 ms against a real-clock
 * deadline.
 */
#include "support/LivePlayer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "net/Protocol.h"

namespace {

std::int64_t RealMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LivePlayer::LivePlayer(LivePlayer&& o) noexcept
    : fd(o.fd), pending(std::move(o.pending)), raw(std::move(o.raw)), lines(std::move(o.lines)), gone(o.gone) {
  // The moved-from player must not close the socket when its destructor runs.
  o.fd = -1;
}

bool LivePlayer::Connect(int port) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // Close sets fd back to -1, so later calls see no socket.
    Close();
    return false;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return true;
}

bool LivePlayer::Enter(int port, const std::string& code) {
  if (!Connect(port)) return false;
  if (!code.empty()) Send("ROOM " + code);
  return true;
}

void LivePlayer::Send(const std::string& line) { SendRaw(net::EncodeText(line) + "\r\n\r\n"); }

void LivePlayer::SendRaw(const std::string& bytes) {
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      break;
    }
  }
}

bool LivePlayer::Poll(int ms) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  // With a positive ms and nothing readable in time, nothing is read; with ms 0 the socket is read
  // at once.
  if (ms > 0 && ::poll(&p, 1, ms) <= 0) return !gone;
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      pending.append(buf, static_cast<std::size_t>(n));
      raw.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    // Zero bytes means the relay closed the connection; EAGAIN only means the socket is drained.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) gone = true;
    break;
  }
  std::size_t end;
  while ((end = pending.find("\r\n")) != std::string::npos) {
    std::string line = net::DecodeLine(pending.substr(0, end));
    // A partial line stays in pending until its CRLF arrives; the blank line after each message is
    // dropped here.
    pending.erase(0, end + 2);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return !gone;
}

bool LivePlayer::WaitFor(const std::function<bool()>& done, int ms) {
  const std::int64_t until = RealMs() + ms;
  for (;;) {
    if (done()) return true;
    const std::int64_t left = until - RealMs();
    // The test runs once more so that a line read in the last poll still counts.
    if (left <= 0 || gone) return done();
    Poll(static_cast<int>(std::min<std::int64_t>(left, 50)));
  }
}

bool LivePlayer::Has(const std::string& line) const {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

bool LivePlayer::WaitLine(const std::string& line, int ms) {
  return WaitFor([&] { return Has(line); }, ms);
}

std::string LivePlayer::WaitPrefix(const std::string& prefix, std::size_t from, int ms) {
  std::string found;
  WaitFor(
      [&] {
        for (std::size_t i = from; i < lines.size(); ++i)
          if (lines[i].rfind(prefix, 0) == 0) {
            found = lines[i];
            return true;
          }
        return false;
      },
      ms);
  return found;
}

bool LivePlayer::WaitGone(int ms) {
  const std::int64_t until = RealMs() + ms;
  while (!gone && RealMs() < until) Poll(50);
  return gone;
}

void LivePlayer::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void PollAll(std::vector<LivePlayer*> players, int ms) {
  std::vector<pollfd> fds;
  for (auto* p : players)
    if (p->fd >= 0) fds.push_back(pollfd{p->fd, POLLIN, 0});
  ::poll(fds.data(), fds.size(), ms);
  for (auto* p : players) p->Poll(0);
}
