// Load on the relay daemon: N rooms of three scripted players each playing whole games
// over loopback, the way copies of the game play them on the wire (START from slot 1,
// then for every ball: all reach "準備待ち", the thrower sends his BALL, all reach
// "投球情報"; sixty balls a game, then START again). Between two balls a room pauses
// for the aiming and the roll: --pause-ms on average, drawn between half and one and a
// half of it, so the rooms do not keep in step.
//
//   bench_relay_load [--rooms 10,100,1000] [--seconds 20] [--pause-ms 1000]
//
// For each N it starts a fresh build/tools/relayd (RELAYD overrides the path), seats
// the rooms, lets them play and reports, over a measured window after a warm-up:
//   - the barrier round trip: from the last of a room's three COM lines leaving to the
//     last of its three OK lines arriving, p50 and p99;
//   - lines the relay sent per second (its status port), barriers and balls per second;
//   - the relay's CPU time per second of play, all rooms and per room;
//   - the relay's resident memory per idle room (seated, before START) and per playing
//     room, above the relay's own with no room.
// Then: ten rooms at full speed (no pause between balls, no line rate), and one room flooded at full speed by one of its players while 100 other
// rooms play, with the relay's line rate and without it, against the same 100 rooms
// alone. One event loop (epoll) drives every player; the bots share the two cores with
// the relay, so the figures are the relay's and the bots' together.
#include <sys/epoll.h>
#include <sys/resource.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "RelayChild.h"
#include "net/Protocol.h"

namespace {

using relaybench::NowUs;

struct Room;

struct Bot {
  int fd = -1;
  int slot = 0;   // 1..3
  Room* room = nullptr;
  std::string in;
  std::string out;     // what the socket did not take yet
  bool flooder = false;
  std::uint64_t floodSent = 0;
};

struct Room {
  std::string code;
  std::array<Bot*, 3> bots{};
  bool joined = false;
  bool started = false;
  int ball = 0;
  std::string phase;
  int oks = 0;
  std::int64_t sentAt = 0;
  std::int64_t resumeAt = 0;   // paused until (0: not paused)
  bool measured = true;        // its barriers count in the figures
};

struct Scenario {
  int rooms = 10;
  int pauseMs = 1000;
  double seconds = 20;
  double warmup = 3;
  bool flood = false;
  std::vector<std::string> relayArgs;
  const char* name = "";
};

struct Result {
  double p50 = 0, p99 = 0, barriersPerSec = 0, ballsPerSec = 0, linesPerSec = 0, cpuPerSec = 0, idleKiBPerRoom = 0,
         playingKiBPerRoom = 0;
  std::uint64_t games = 0, floodLines = 0;
};

class Swarm {
 public:
  Swarm(const Scenario& s, int port) : s_(s), port_(port) { epoll_ = ::epoll_create1(EPOLL_CLOEXEC); }
  ~Swarm() {
    for (auto& b : bots_) ::close(b->fd);
    ::close(epoll_);
  }

  bool Seat(int rooms, bool withFlooder) {
    const std::string alphabet = net::kRoomAlphabet;
    for (int r = 0; r < rooms + (withFlooder ? 1 : 0); ++r) {
      auto room = std::make_unique<Room>();
      int v = r;
      for (int i = 0; i < 4; ++i) {
        room->code += alphabet[static_cast<std::size_t>(v % 32)];
        v /= 32;
      }
      const bool floodRoom = withFlooder && r == rooms;
      room->measured = !floodRoom;
      for (int i = 0; i < 3; ++i) {
        auto bot = std::make_unique<Bot>();
        bot->fd = relaybench::ConnectLoopback(port_);
        if (bot->fd < 0) return false;
        bot->slot = i + 1;
        bot->room = room.get();
        bot->flooder = floodRoom && i == 0;
        epoll_event ev{};
        ev.events = EPOLLIN | (bot->flooder ? EPOLLOUT : 0u);
        ev.data.ptr = bot.get();
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, bot->fd, &ev);
        const std::string name = "Ｂ" + std::to_string(i);
        Send(*bot, "ROOM " + room->code);
        Send(*bot, "USER " + name + " " + std::to_string(i));
        Send(*bot, "SAY " + name + " よろしく " + std::to_string(i));
        room->bots[static_cast<std::size_t>(i)] = bot.get();
        bots_.push_back(std::move(bot));
      }
      rooms_.push_back(std::move(room));
    }
    // Seated when every player has heard the third one's greeting.
    const std::int64_t until = NowUs() + 60000000;
    while (NowUs() < until) {
      Turn(50);
      bool all = true;
      for (auto& r : rooms_) all = all && r->joined;
      if (all) return true;
    }
    return false;
  }

  void StartAll() {
    for (auto& r : rooms_) {
      Send(*r->bots[0], "START");
      r->started = true;
      if (s_.pauseMs > 0) {
        r->resumeAt = NowUs() + Pause();   // the first balls spread over one pause
      } else {
        Phase(*r, kPhaseReady);
      }
    }
  }

  // Runs the loop for the given time; figures are kept while `measuring`.
  void Run(double seconds, bool measuring) {
    measuring_ = measuring;
    const std::int64_t until = NowUs() + static_cast<std::int64_t>(seconds * 1e6);
    while (NowUs() < until) {
      Turn(s_.pauseMs > 0 ? 5 : 0);
      const std::int64_t now = NowUs();
      for (auto& r : rooms_) {
        if (r->resumeAt != 0 && now >= r->resumeAt) {
          r->resumeAt = 0;
          Phase(*r, kPhaseReady);
        }
      }
    }
    measuring_ = false;
  }

  std::vector<double> latencies;   // µs
  std::uint64_t barriers = 0, games = 0, balls = 0;
  std::uint64_t FloodLines() const {
    std::uint64_t n = 0;
    for (auto& b : bots_) n += b->floodSent;
    return n;
  }

 private:
  std::int64_t Pause() {
    std::uniform_int_distribution<std::int64_t> d(s_.pauseMs * 500, s_.pauseMs * 1500);
    return d(rng_);
  }
  void Send(Bot& b, const std::string& line) {
    b.out += net::EncodeText(line) + "\r\n\r\n";
    Write(b);
  }
  void Write(Bot& b) {
    while (!b.out.empty()) {
      ssize_t n = ::send(b.fd, b.out.data(), b.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      b.out.erase(0, static_cast<std::size_t>(n));
    }
  }
  void Phase(Room& r, const char* phase) {
    r.phase = phase;
    r.oks = 0;
    for (Bot* b : r.bots) Send(*b, std::string("COM ") + phase);
    r.sentAt = NowUs();
  }
  void Turn(int timeoutMs) {
    epoll_event events[256];
    int n = ::epoll_wait(epoll_, events, 256, timeoutMs);
    for (int i = 0; i < n; ++i) {
      Bot& b = *static_cast<Bot*>(events[i].data.ptr);
      if (events[i].events & EPOLLOUT) Flood(b);
      if (events[i].events & EPOLLIN) Read(b);
    }
  }
  // The flooder keeps its socket full of chat lines.
  void Flood(Bot& b) {
    if (!b.flooder || !b.room->joined) return;
    static const std::string chunk = [] {
      std::string c;
      for (int i = 0; i < 200; ++i) c += net::EncodeText("SAY Ｂ0 ｆｌｏｏｄ 0") + "\r\n";
      return c;
    }();
    for (int k = 0; k < 16; ++k) {
      ssize_t n = ::send(b.fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      b.floodSent += static_cast<std::uint64_t>(n) * 200 / chunk.size();
    }
  }
  void Read(Bot& b) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::recv(b.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      b.in.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t at = 0, end;
    while ((end = b.in.find("\r\n", at)) != std::string::npos) {
      Line(b, std::string_view(b.in).substr(at, end - at));
      at = end + 2;
    }
    b.in.erase(0, at);
    Write(b);
  }
  void Line(Bot& b, std::string_view raw) {
    Room& r = *b.room;
    if (!r.joined) {
      if (raw.rfind("SAY3 ", 0) == 0 && ++joinedHeard_[&r] == 3) r.joined = true;
      return;
    }
    if (raw.rfind("OK ", 0) != 0 || !r.started || r.phase.empty()) return;
    const std::string phase = net::DecodeLine(std::string(raw.substr(3)));
    if (phase != r.phase || ++r.oks < 3) return;
    // The barrier has passed for all three.
    const std::int64_t now = NowUs();
    if (measuring_ && r.measured) {
      latencies.push_back(static_cast<double>(now - r.sentAt));
      ++barriers;
    }
    if (r.phase == kPhaseReady) {
      net::ThrowValues v;
      v.ballX = 350 + r.ball;
      v.ballY = 400;
      v.aimX = 320 + r.ball;
      v.aimY = 300;
      v.hook = r.ball % 5 - 2;
      Send(*r.bots[static_cast<std::size_t>(r.ball / 2 % 3)], net::BallLine(net::EncodeBall(v)));
      Phase(r, kPhaseThrow);
      return;
    }
    r.phase.clear();
    if (measuring_ && r.measured) ++balls;
    if (++r.ball == 60) {
      r.ball = 0;
      if (measuring_ && r.measured) ++games;
      Send(*r.bots[0], "START");
    }
    if (s_.pauseMs > 0) {
      r.resumeAt = now + Pause();
    } else {
      Phase(r, kPhaseReady);
    }
  }

  const Scenario& s_;
  int port_;
  int epoll_;
  bool measuring_ = false;
  std::vector<std::unique_ptr<Bot>> bots_;
  std::vector<std::unique_ptr<Room>> rooms_;
  std::unordered_map<Room*, int> joinedHeard_;
  std::mt19937_64 rng_{20260613};
};

bool RunScenario(const std::string& relayd, const Scenario& s, Result& out) {
  relaybench::Relayd relay;
  std::vector<std::string> args = {"--quiet", "--max-rooms", "100000", "--max-connections", "100000"};
  args.insert(args.end(), s.relayArgs.begin(), s.relayArgs.end());
  if (!relay.Start(relayd, args)) {
    std::fprintf(stderr, "relayd did not start (%s)\n", relayd.c_str());
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long emptyKiB = relay.MemoryKiB("VmRSS");
  Swarm swarm(s, relay.port);
  if (!swarm.Seat(s.rooms, s.flood)) {
    std::fprintf(stderr, "the rooms were not seated\n");
    return false;
  }
  swarm.Run(0.5, false);
  const long idleKiB = relay.MemoryKiB("VmRSS");
  swarm.StartAll();
  swarm.Run(s.warmup, false);
  const double lines0 = relay.Figure("tarvelo_lines_relayed_total");
  const double cpu0 = relay.CpuSeconds();
  const std::int64_t t0 = NowUs();
  swarm.Run(s.seconds, true);
  const double elapsed = static_cast<double>(NowUs() - t0) / 1e6;
  const double cpu1 = relay.CpuSeconds();
  const double lines1 = relay.Figure("tarvelo_lines_relayed_total");
  const long playingKiB = relay.MemoryKiB("VmRSS");
  const int rooms = s.rooms + (s.flood ? 1 : 0);
  out.p50 = relaybench::Percentile(swarm.latencies, 50);
  out.p99 = relaybench::Percentile(swarm.latencies, 99);
  out.barriersPerSec = static_cast<double>(swarm.barriers) / elapsed;
  out.ballsPerSec = static_cast<double>(swarm.balls) / elapsed;
  out.linesPerSec = (lines1 - lines0) / elapsed;
  out.cpuPerSec = (cpu1 - cpu0) / elapsed;
  out.idleKiBPerRoom = static_cast<double>(idleKiB - emptyKiB) / rooms;
  out.playingKiBPerRoom = static_cast<double>(playingKiB - emptyKiB) / rooms;
  out.games = swarm.games;
  out.floodLines = swarm.FloodLines();
  relay.Stop();
  return true;
}

void Print(const Scenario& s, const Result& r) {
  std::printf("%-34s %6d %9.0f %9.0f %10.0f %8.0f %11.0f %8.1f%% %11.1f %9.1f %9.1f %6llu\n", s.name, s.rooms, r.p50,
              r.p99, r.barriersPerSec, r.ballsPerSec, r.linesPerSec, 100 * r.cpuPerSec, 1e6 * r.cpuPerSec / s.rooms,
              r.idleKiBPerRoom, r.playingKiBPerRoom, static_cast<unsigned long long>(r.games));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts = {10, 100, 1000};
  double seconds = 20;
  int pauseMs = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rooms" && i + 1 < argc) {
      counts.clear();
      std::string list = argv[++i];
      for (std::size_t at = 0; at <= list.size();) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        counts.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        at = comma + 1;
      }
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--pause-ms" && i + 1 < argc) {
      pauseMs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_relay_load [--rooms 10,100,1000] [--seconds 20] [--pause-ms 1000]\n");
      return 2;
    }
  }
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  const std::string relayd = relaybench::RelaydPath(argv[0]);

  std::printf("%-34s %6s %9s %9s %10s %8s %11s %9s %11s %9s %9s %6s\n", "scenario", "rooms", "p50 us", "p99 us",
              "barrier/s", "balls/s", "lines out/s", "cpu", "cpu us/s/rm", "KiB idle", "KiB play", "games");
  for (int n : counts) {
    Scenario s;
    s.rooms = n;
    s.pauseMs = pauseMs;
    s.seconds = seconds;
    s.name = "paced";
    Result r;
    if (!RunScenario(relayd, s, r)) return 1;
    Print(s, r);
  }
  {
    Scenario s;
    s.rooms = 10;
    s.pauseMs = 0;
    s.seconds = seconds / 2;
    s.relayArgs = {"--line-rate", "1000000"};
    s.name = "full speed (no line rate)";
    Result r;
    if (!RunScenario(relayd, s, r)) return 1;
    Print(s, r);
  }
  for (int variant = 0; variant < 3; ++variant) {
    Scenario s;
    s.rooms = 100;
    s.pauseMs = pauseMs;
    s.seconds = seconds;
    s.flood = variant > 0;
    if (variant == 2) s.relayArgs = {"--line-rate", "1000000"};
    s.name = variant == 0 ? "100 rooms, no flood" : variant == 1 ? "+1 flooded room (line rate 40/s)"
                                                                 : "+1 flooded room (no line rate)";
    Result r;
    if (!RunScenario(relayd, s, r)) return 1;
    Print(s, r);
    if (s.flood) std::printf("%-34s flood lines sent by the flooder: %llu\n", "", static_cast<unsigned long long>(r.floodLines));
  }
  return 0;
}
