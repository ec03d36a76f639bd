// relayd: the match server on a machine of its own, for many matches at once.
//
//   relayd [--port N] [--status-port N] [--status-address A] [--web-root DIR]
//          [--max-rooms N] [--max-connections N] [--line-rate N] [--idle-seconds N]
//          [--barrier-seconds N] [--quiet]
//   relayd --help | --version
//
// Each room is one match exactly as the host's server window runs it; players name a
// room with a code, and copies that name none meet in public rooms. Web copies of the
// game join over a WebSocket on the same port, and the port serves the web copy's files
// from --web-root. Every change of a room's slot table is logged on standard output,
// which is never waited for. SIGINT or SIGTERM ends the relay cleanly: every connection
// is closed.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Log.h"
#include "Relay.h"

namespace {

constexpr const char* kUsage =
    "usage: relayd [--port N] [--status-port N] [--status-address A] [--web-root DIR]\n"
    "              [--max-rooms N] [--max-connections N] [--line-rate N] [--idle-seconds N]\n"
    "              [--barrier-seconds N] [--quiet]\n"
    "       relayd --help | --version\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool Number(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  relay::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](long low, long high, long& out) { return i + 1 < argc && Number(argv[++i], low, high, out); };
    long v = 0;
    if (arg == "--port") {
      if (!value(0, 65535, v)) return Usage();
      options.port = static_cast<int>(v);
    } else if (arg == "--status-port") {
      if (!value(0, 65535, v)) return Usage();
      options.statusPort = static_cast<int>(v);
    } else if (arg == "--status-address" && i + 1 < argc) {
      options.statusAddress = argv[++i];
    } else if (arg == "--web-root" && i + 1 < argc) {
      options.webRoot = argv[++i];
    } else if (arg == "--max-rooms") {
      if (!value(1, 1000000, v)) return Usage();
      options.maxRooms = static_cast<int>(v);
    } else if (arg == "--max-connections") {
      if (!value(1, 10000000, v)) return Usage();
      options.maxConnections = static_cast<int>(v);
    } else if (arg == "--line-rate") {
      if (!value(1, 1000000, v)) return Usage();
      options.lineRate = static_cast<double>(v);
      options.lineBurst = static_cast<int>(std::max(20L, std::min(v * 5, 1000000L)));
    } else if (arg == "--idle-seconds") {
      if (!value(0, 86400 * 365, v)) return Usage();
      options.idleSeconds = static_cast<int>(v);
    } else if (arg == "--barrier-seconds") {
      if (!value(1, 3600, v)) return Usage();
      options.barrierSeconds = static_cast<int>(v);
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("relayd (Tarvelo) %s\n", TARVELO_VERSION);
      return 0;
    } else {
      return Usage();
    }
  }

  // The signals that end the relay are read by its event loop; every thread (the log's
  // too) leaves them blocked.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  // Every player is a descriptor: take all the system allows.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  int code = 0;
  auto* log = new relay::Log(STDOUT_FILENO);
  {
    relay::Relay relay(options, *log);
    if (!relay.Open()) {
      code = 1;
    } else {
      relay.Run();
    }
  }
  if (log->Finish(1000)) {
    delete log;
    return code;
  }
  // The log's reader has gone away for good: the relay ends without waiting for it.
  std::fflush(stderr);
  ::_exit(code);
}
