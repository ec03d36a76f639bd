// The relay daemon under the attacks it must shrug off, measured:
//
// 1. The unread holder: a player with a 4000-byte name who never reads and sends
//    "HELP n" for his own slot as fast as his socket takes it (every 8 bytes in ask for
//    8 KB out). Reported: the relay's peak memory over the attack, an honest player's
//    chat echo in the same room (p50, p99, max) against the same echo with no attack,
//    and how often the attacker was closed (he reconnects at once each time). With the
//    relay's line rate and without it (then only the bound on what waits for him holds
//    him).
// 2. Joins with an undrained log: 1500 players join one after the other (ROOM, USER,
//    wait for NEW, leave) while the relay's standard output is a pipe nobody reads,
//    against the same with the log read. Reported: the time per join (p50, p99, max) and
//    the log lines the relay dropped.
//
//   bench_relay_attacks [--seconds 12] [--joins 1500]
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "RelayChild.h"
#include "net/Protocol.h"

namespace {

using relaybench::NowUs;

// Reads until a line starting with prefix arrives (true) or timeoutMs passes.
bool WaitLine(int fd, std::string& buffer, const std::string& prefix, int timeoutMs) {
  const std::int64_t until = NowUs() + static_cast<std::int64_t>(timeoutMs) * 1000;
  for (;;) {
    std::size_t at = 0, end;
    while ((end = buffer.find("\r\n", at)) != std::string::npos) {
      const bool found = buffer.compare(at, prefix.size(), prefix) == 0;
      at = end + 2;
      if (found) {
        buffer.erase(0, at);
        return true;
      }
    }
    buffer.erase(0, at);
    const std::int64_t left = until - NowUs();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
    char buf[65536];
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n > 0) buffer.append(buf, static_cast<std::size_t>(n));
  }
}

struct EchoFigures {
  std::vector<double> ms;
  long peakKiB = 0;
  int attackerClosed = 0;
};

EchoFigures UnreadHolder(const std::string& relayd, double seconds, bool attack, std::vector<std::string> args) {
  EchoFigures f;
  relaybench::Relayd relay;
  args.push_back("--quiet");
  if (!relay.Start(relayd, args)) return f;
  const std::string code = "ATK2";
  int honest = relaybench::ConnectLoopback(relay.port), partner = relaybench::ConnectLoopback(relay.port);
  std::string hb, pb;
  relaybench::SendAll(honest, net::EncodeText("ROOM " + code + "\r\nUSER ＨＯＮＥＳＴ 0\r\n"));
  WaitLine(honest, hb, "NEW ", 5000);
  relaybench::SendAll(partner, net::EncodeText("ROOM " + code + "\r\nUSER ＰＡＲＴＮＥＲ 1\r\n"));
  WaitLine(partner, pb, "NEW ", 5000);
  std::string helps;
  for (int i = 0; i < 512; ++i) helps += "HELP 3\r\n";
  int attacker = -1;
  const std::int64_t until = NowUs() + static_cast<std::int64_t>(seconds * 1e6);
  std::int64_t nextEcho = NowUs();
  int echo = 0;
  while (NowUs() < until) {
    if (attack) {
      if (attacker < 0) {
        attacker = relaybench::ConnectLoopback(relay.port);
        const std::string intro = "ROOM " + code + "\r\nUSER " + std::string(4000, 'n') + " 2\r\n";
        ::send(attacker, intro.data(), intro.size(), MSG_NOSIGNAL);
      }
      // As much as the socket takes, never read.
      ssize_t n = ::send(attacker, helps.data(), helps.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) {
        ::close(attacker);
        attacker = -1;
        ++f.attackerClosed;
      }
    }
    if (NowUs() >= nextEcho) {
      const std::string text = "ｅｃｈｏ" + std::to_string(echo++);
      const std::int64_t t = NowUs();
      relaybench::SendAll(honest, net::EncodeText("SAY ＨＯＮＥＳＴ " + text + " 0\r\n"));
      if (WaitLine(honest, hb, net::EncodeText("SAY1 ＨＯＮＥＳＴ " + text), 5000))
        f.ms.push_back(static_cast<double>(NowUs() - t) / 1000.0);
      // The partner reads too, as an honest copy does.
      char buf[65536];
      while (::recv(partner, buf, sizeof buf, MSG_DONTWAIT) > 0) {
      }
      nextEcho = NowUs() + 50000;
    }
    f.peakKiB = std::max(f.peakKiB, relay.MemoryKiB("VmHWM"));
    if (!attack) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (attacker >= 0) ::close(attacker);
  ::close(honest);
  ::close(partner);
  relay.Stop();
  return f;
}

struct JoinFigures {
  std::vector<double> ms;
  int failed = 0;
  double logDropped = 0;
};

JoinFigures Joins(const std::string& relayd, int joins, bool readLog) {
  JoinFigures f;
  relaybench::Relayd relay;
  if (!relay.Start(relayd, {}, readLog)) return f;
  const std::string alphabet = net::kRoomAlphabet;
  for (int i = 0; i < joins; ++i) {
    const std::int64_t t = NowUs();
    int fd = relaybench::ConnectLoopback(relay.port);
    std::string buffer;
    const std::string code = std::string("JN") + alphabet[static_cast<std::size_t>(i % 32)] + alphabet[static_cast<std::size_t>(i / 32 % 32)];
    relaybench::SendAll(fd, net::EncodeText("ROOM " + code + "\r\nUSER ＪＯＩＮ" + std::to_string(i) + " 0\r\n"));
    if (WaitLine(fd, buffer, "NEW ", 5000)) {
      f.ms.push_back(static_cast<double>(NowUs() - t) / 1000.0);
    } else {
      ++f.failed;
    }
    ::close(fd);
  }
  f.logDropped = relay.Figure("tarvelo_log_lines_dropped_total");
  relay.Stop();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 12;
  int joins = 1500;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--joins" && i + 1 < argc) {
      joins = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_relay_attacks [--seconds 12] [--joins 1500]\n");
      return 2;
    }
  }
  const std::string relayd = relaybench::RelaydPath(argv[0]);
  using relaybench::Percentile;

  std::printf("The unread holder, %.0f s each (an honest player's chat echo every 50 ms):\n", seconds);
  std::printf("  %-40s %10s %8s %8s %8s %8s\n", "", "peak MiB", "echo p50", "p99 ms", "max ms", "closed");
  struct Case {
    const char* name;
    bool attack;
    std::vector<std::string> args;
  } cases[] = {
      {"no attack", false, {}},
      {"attack, line rate 40/s (the default)", true, {}},
      {"attack, no line rate (queue bound only)", true, {"--line-rate", "1000000"}},
  };
  for (const auto& c : cases) {
    EchoFigures f = UnreadHolder(relayd, seconds, c.attack, c.args);
    std::printf("  %-40s %10.1f %8.2f %8.2f %8.2f %8d\n", c.name, static_cast<double>(f.peakKiB) / 1024.0,
                Percentile(f.ms, 50), Percentile(f.ms, 99), Percentile(f.ms, 100), f.attackerClosed);
    std::fflush(stdout);
  }

  std::printf("%d joins one after the other (ms per join):\n", joins);
  std::printf("  %-40s %8s %8s %8s %8s %12s\n", "", "p50", "p99", "max", "failed", "log dropped");
  for (bool readLog : {true, false}) {
    JoinFigures f = Joins(relayd, joins, readLog);
    std::printf("  %-40s %8.2f %8.2f %8.2f %8d %12.0f\n", readLog ? "log read" : "log never read",
                Percentile(f.ms, 50), Percentile(f.ms, 99), Percentile(f.ms, 100), f.failed, f.logDropped);
    std::fflush(stdout);
  }
  return 0;
}
