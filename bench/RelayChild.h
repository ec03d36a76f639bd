// What the relay benchmarks share: build/tools/relayd as a child process, its figures
// from /proc and its status port, and plain non-blocking sockets on loopback.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace relaybench {

inline std::int64_t NowUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The relay daemon beside the benchmark program (build/bench/.. /tools/relayd).
inline std::string RelaydPath(const char* argv0) {
  if (const char* p = std::getenv("RELAYD")) return p;
  std::string self = argv0;
  std::size_t slash = self.rfind('/');
  std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  return dir + "/../tools/relayd";
}

struct Relayd {
  pid_t pid = -1;
  int out = -1;   // its standard output, or -1 when it goes to a pipe nobody reads
  int port = 0, statusPort = 0;
  std::string pending;

  // Starts it; with readLog false its standard output is a pipe that is never read
  // after the port is known.
  bool Start(const std::string& path, std::vector<std::string> args, bool readLog = true) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<std::string> all = {path, "--port", "0", "--status-port", "0"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(path.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out = fds[0];
    // The first lines name the ports.
    std::int64_t until = NowUs() + 5000000;
    while ((port == 0 || statusPort == 0) && NowUs() < until) {
      pollfd p{out, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      std::size_t at;
      while ((at = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, at);
        pending.erase(0, at + 1);
        if (line.rfind("listening on port ", 0) == 0) port = std::atoi(line.c_str() + 18);
        if (line.rfind("status on port ", 0) == 0) statusPort = std::atoi(line.c_str() + 15);
      }
    }
    if (readLog) {
      // Drained by a thread of its own, so the relay never waits for us.
      int fd = out;
      std::thread([fd] {
        char buf[65536];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
      }).detach();
    }
    return port != 0;
  }
  void Stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Relayd() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // KiB from /proc/<pid>/status: "VmRSS" or "VmHWM".
  long MemoryKiB(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size() + 1);
    return 0;
  }
  // User plus system CPU time so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = all.rfind(')');
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    std::vector<std::string> f;
    while (rest >> field) f.push_back(field);
    // Fields 14 and 15 of the line (utime, stime) are 11 and 12 after the name.
    return (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  // A figure from the status port ("tarvelo_lines_relayed_total" and the like).
  double Figure(const std::string& name) const;
};

inline int ConnectLoopback(int port, bool blocking = false) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (!blocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

inline bool SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

inline double Relayd::Figure(const std::string& name) const {
  int fd = ConnectLoopback(statusPort, true);
  if (fd < 0) return -1;
  SendAll(fd, "GET / HTTP/1.1\r\n\r\n");
  std::string all;
  char buf[8192];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  std::size_t at = all.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::atof(all.c_str() + at + name.size() + 2);
}

// Percentile of a sample (p in 0..100), in its own unit.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace relaybench
